// The login credentials: the first row of `auth_settings`, with the build's
// default pair standing in for whatever is missing. Passwords are written
// only as hashes (./password); a plain value left by an older version still
// verifies and is hashed at the next save.
import defaults from '../../../config/default-credentials.json';
import { BACKUP_APP } from '../../data/rules/backup';
import { entityApi } from '../../data/store/entityApi';
import type { Id, Row } from '../../data/store/types';
import { hasBackend } from './remoteBackend';
import { dialogs, invoke, isDesktop } from '../host/native';
import { hashPassword, isPasswordHash, verifyPassword } from './password';

export interface Credentials {
  username: string;
  /** As stored: a hash, a legacy plain text, or the default password. */
  password: string;
}

function readDefaults(value: unknown): Readonly<Credentials> {
  const v = value as Partial<Record<keyof Credentials, unknown>> | null;
  const ok = (x: unknown): x is string => typeof x === 'string' && x.trim() !== '';
  if (!v || !ok(v.username) || !ok(v.password)) {
    throw new Error('config/default-credentials.json must hold a non-empty "username" and "password"');
  }
  return Object.freeze({ username: v.username, password: v.password });
}

/** The pair a new installation opens with; a setting of the build, never written to the database. */
export const defaultCredentials: Readonly<Credentials> = readDefaults(defaults);

const TABLE = 'auth_settings';
const filled = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** The stored pair, each missing half replaced by the default; the defaults when nothing can be read. */
export async function getCredentials(): Promise<Credentials> {
  try {
    const row = (await entityApi.list(TABLE))[0];
    if (row && (filled(row.username) || filled(row.password))) {
      return {
        username: filled(row.username) ? row.username : defaultCredentials.username,
        password: filled(row.password) ? row.password : defaultCredentials.password,
      };
    }
  } catch {
    // An unreadable table opens with the defaults.
  }
  return { ...defaultCredentials };
}

/**
 * Writes the first row of `auth_settings` (created when there is none). A
 * given password is stored hashed. Without one the stored password stays:
 * a legacy plain value is hashed on the way, and a row without a password
 * keeps the default one standing in. Callers trim the user name.
 */
export async function saveCredentials(pair: { username: string; password?: string }): Promise<void> {
  try {
    const fields: Row = { username: pair.username };
    if (pair.password !== undefined) fields.password = await hashPassword(pair.password);
    const row = (await entityApi.list(TABLE))[0];
    if (pair.password === undefined && row && filled(row.password) && !isPasswordHash(row.password)) {
      fields.password = await hashPassword(row.password);
    }
    if (row && row.id !== undefined && row.id !== null) await entityApi.update(TABLE, row.id as Id, fields);
    else await entityApi.create(TABLE, fields);
  } catch (err) {
    console.error('[VORN] save auth_settings failed', err);
    throw err;
  }
}

/**
 * The local login check: the user name without regard to blanks around it or
 * to letter case, the password exactly.
 */
export async function credentialsMatch(
  typed: { username: string; password: string },
  stored: Credentials,
): Promise<boolean> {
  if (typed.username.trim().toLowerCase() !== stored.username.trim().toLowerCase()) return false;
  return verifyPassword(typed.password, stored.password);
}

// ---------------------------------------------------------------- recovery

/** A failure of the recovery whose message is meant for the user. */
export class RecoveryError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RecoveryError';
  }
}

export const RECOVERY_TEXTS = {
  remote:
    'La récupération locale est désactivée lorsque le serveur distant est configuré. Contactez votre administrateur.',
  usernameEmpty: "Le nom d'utilisateur ne peut pas être vide.",
  passwordEmpty: 'Le mot de passe ne peut pas être vide.',
  cancelled: 'Opération annulée.',
  unreadable: 'Impossible de lire le fichier.',
  notJson: "Ce fichier n'est pas un fichier de sauvegarde valide.",
  notBackup: "Ce fichier n'est pas une sauvegarde Ormatis valide.",
  dialogTitle: 'Sélectionnez un fichier de sauvegarde Ormatis',
} as const;

/** The proof: a backup snapshot's marker and a `data` member other than null, false, 0 or "". */
export function isBackupProof(value: unknown): boolean {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const v = value as Record<string, unknown>;
  return v.app === BACKUP_APP && Boolean(v.data);
}

/** The page's own file chooser (outside the desktop); null when nothing was chosen. */
function chooseFile(): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'application/json,.json';
    input.addEventListener('change', () => resolve(input.files?.[0] ?? null), { once: true });
    input.addEventListener('cancel', () => resolve(null), { once: true });
    input.click();
  });
}

/** The chosen proof file's text: the desktop's open dialog and `read_backup_file`, else the page's chooser. */
export async function readProofFile(): Promise<string> {
  if (isDesktop()) {
    const chosen = await dialogs.open({
      title: RECOVERY_TEXTS.dialogTitle,
      multiple: false,
      directory: false,
      filters: [{ name: 'JSON', extensions: ['json'] }],
    });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (typeof path !== 'string' || path === '') throw new RecoveryError(RECOVERY_TEXTS.cancelled);
    const text = await invoke<unknown>('read_backup_file', { path });
    return typeof text === 'string' ? text : '';
  }
  const file = await chooseFile();
  if (!file) throw new RecoveryError(RECOVERY_TEXTS.cancelled);
  try {
    return await file.text();
  } catch {
    throw new RecoveryError(RECOVERY_TEXTS.unreadable);
  }
}

/**
 * Sets new credentials for a user who proves the data is theirs with a backup
 * file of this program. Everything is checked before the one write, so a
 * failure changes nothing. Resolves with the text to show.
 */
export async function recoverCredentials(
  username: string,
  password: string,
  readProof: () => Promise<string> = readProofFile,
): Promise<string> {
  if (hasBackend()) throw new RecoveryError(RECOVERY_TEXTS.remote);
  const name = username.trim();
  if (name === '') throw new RecoveryError(RECOVERY_TEXTS.usernameEmpty);
  if (password === '') throw new RecoveryError(RECOVERY_TEXTS.passwordEmpty);

  const text = await readProof();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new RecoveryError(RECOVERY_TEXTS.notJson);
  }
  if (!isBackupProof(parsed)) throw new RecoveryError(RECOVERY_TEXTS.notBackup);

  await saveCredentials({ username: name, password });
  return `Identifiants réinitialisés. Connectez-vous avec « ${name} ».`;
}
