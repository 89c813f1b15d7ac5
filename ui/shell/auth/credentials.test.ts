import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetDatabaseHandle } from '../../data/store/database';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { CONFIG_KEY } from './remoteBackend';
import {
  credentialsMatch,
  defaultCredentials,
  getCredentials,
  isBackupProof,
  readProofFile,
  recoverCredentials,
  RECOVERY_TEXTS,
  saveCredentials,
} from './credentials';
import { isPasswordHash, verifyPassword } from './password';

let shell: FakeShell;

beforeEach(() => {
  forgetDatabaseHandle();
  shell = installFakeShell();
});

afterEach(() => {
  shell.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

const snapshot = (data: unknown) =>
  JSON.stringify({ app: 'tavrune-manager', format: 1, exportedAt: '2026-01-02T03:04:05.000Z', data });

type AuthRow = { id: number; username: string | null; password: string | null };
const rows = () => shell.db.prepare('SELECT id, username, password FROM auth_settings ORDER BY id').all() as AuthRow[];
const plant = (...pairs: Array<[string | null, string | null]>) => {
  for (const [username, password] of pairs) {
    shell.db.prepare('INSERT INTO auth_settings (username, password) VALUES (?, ?)').run(username, password);
  }
};

describe('default credentials', () => {
  it('come from the build setting in config/, two non-empty texts', () => {
    const file = JSON.parse(
      readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../../config/default-credentials.json'), 'utf8'),
    );
    expect(defaultCredentials).toEqual({ username: file.username, password: file.password });
    expect(defaultCredentials.username.trim()).not.toBe('');
    expect(defaultCredentials.password.trim()).not.toBe('');
    expect(Object.isFrozen(defaultCredentials)).toBe(true);
  });
});

describe('getCredentials', () => {
  it.each<[string, Array<[string | null, string | null]>, { username: string; password: string } | 'defaults']>([
    ['no row', [], 'defaults'],
    ['a row with both columns empty', [['', '']], 'defaults'],
    ['a row with both columns NULL', [[null, null]], 'defaults'],
    ['a row without password', [['Karim', '']], { username: 'Karim', password: defaultCredentials.password }],
    ['a row without user name', [[null, 'pw']], { username: defaultCredentials.username, password: 'pw' }],
    [
      'two rows: only the first counts',
      [
        ['First', 'one'],
        ['Second', 'two'],
      ],
      { username: 'First', password: 'one' },
    ],
  ])('%s', async (_case, planted, expected) => {
    plant(...planted);
    expect(await getCredentials()).toEqual(expected === 'defaults' ? { ...defaultCredentials } : expected);
  });

  it('a listing that fails gives the defaults', async () => {
    plant(['Karim', 'pw']);
    shell.failNext(/auth_settings/, 'database is locked');
    expect(await getCredentials()).toEqual({ ...defaultCredentials });
  });
});

describe('saveCredentials', () => {
  it('creates the row with the password hashed, then updates that first row', async () => {
    await saveCredentials({ username: 'Karim', password: 'Pass 1' });
    let [row] = rows();
    expect(rows()).toHaveLength(1);
    expect(row.username).toBe('Karim');
    expect(isPasswordHash(row.password)).toBe(true);
    expect(await verifyPassword('Pass 1', row.password)).toBe(true);

    plant(['Later', 'x']);
    await saveCredentials({ username: 'Nadia', password: 'Pass 2' });
    [row] = rows();
    expect(row.username).toBe('Nadia');
    expect(await verifyPassword('Pass 2', row.password)).toBe(true);
    expect(await verifyPassword('Pass 1', row.password)).toBe(false);
    expect(rows()[1]).toMatchObject({ username: 'Later', password: 'x' });
  });

  it('without a password keeps the stored one: a hash as it is, a legacy plain value hashed', async () => {
    await saveCredentials({ username: 'Karim', password: 'Pass 1' });
    const hash = rows()[0].password;
    await saveCredentials({ username: 'Karim2' });
    expect(rows()[0]).toMatchObject({ username: 'Karim2', password: hash });

    shell.db.prepare('UPDATE auth_settings SET password = ?').run('legacy pw');
    await saveCredentials({ username: 'Karim3' });
    const [row] = rows();
    expect(row.username).toBe('Karim3');
    expect(isPasswordHash(row.password)).toBe(true);
    expect(await verifyPassword('legacy pw', row.password)).toBe(true);
  });

  it('without a password and without a row, the default password goes on standing in', async () => {
    await saveCredentials({ username: 'Karim' });
    expect(rows()).toEqual([{ id: 1, username: 'Karim', password: null }]);
    expect(await getCredentials()).toEqual({ username: 'Karim', password: defaultCredentials.password });
  });

  it('a failed write is logged, fails with the same error and changes nothing', async () => {
    plant(['Karim', 'old']);
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.failNext(/^UPDATE/, 'database is locked');
    await expect(saveCredentials({ username: 'Nadia', password: 'new' })).rejects.toBe('database is locked');
    expect(log).toHaveBeenCalledWith('[VORN] save auth_settings failed', 'database is locked');
    expect(rows()).toEqual([{ id: 1, username: 'Karim', password: 'old' }]);
  });
});

describe('credentialsMatch', () => {
  it.each([
    ['a hashed row', true],
    ['a legacy plain row', false],
  ])('%s: the user name without regard to case and blanks, the password exactly', async (_case, hashed) => {
    if (hashed) await saveCredentials({ username: 'Karim', password: 'Sésame 7' });
    else plant(['Karim', 'Sésame 7']);
    const stored = await getCredentials();
    expect(isPasswordHash(stored.password)).toBe(hashed);
    expect(await credentialsMatch({ username: '  karim ', password: 'Sésame 7' }, stored)).toBe(true);
    expect(await credentialsMatch({ username: 'KARIM', password: 'Sésame 7' }, stored)).toBe(true);
    expect(await credentialsMatch({ username: 'Karim', password: 'sésame 7' }, stored)).toBe(false);
    expect(await credentialsMatch({ username: 'Karim', password: 'Sésame 7 ' }, stored)).toBe(false);
    expect(await credentialsMatch({ username: 'Karima', password: 'Sésame 7' }, stored)).toBe(false);
  });

  it('the defaults open a fresh installation', async () => {
    expect(await credentialsMatch({ ...defaultCredentials }, await getCredentials())).toBe(true);
  });
});

describe('recovery', () => {
  it.each([
    ['a snapshot', { app: 'tavrune-manager', format: 1, data: { auth_settings: [] } }, true],
    ['an empty data object', { app: 'tavrune-manager', data: {} }, true],
    ['an empty data list', { app: 'tavrune-manager', data: [] }, true],
    ['another app', { app: 'ormatis', data: {} }, false],
    ['no data', { app: 'tavrune-manager' }, false],
    ['data null', { app: 'tavrune-manager', data: null }, false],
    ['data false', { app: 'tavrune-manager', data: false }, false],
    ['data 0', { app: 'tavrune-manager', data: 0 }, false],
    ['data empty text', { app: 'tavrune-manager', data: '' }, false],
    ['a list', [{ app: 'tavrune-manager', data: {} }], false],
    ['a text', 'tavrune-manager', false],
    ['null', null, false],
  ])('proof: %s', (_case, value, expected) => {
    expect(isBackupProof(value)).toBe(expected);
  });

  it.each([
    ['the user name is blank', '   ', 'pw', snapshot({}), RECOVERY_TEXTS.usernameEmpty],
    ['the password is empty', 'Nadia', '', snapshot({}), RECOVERY_TEXTS.passwordEmpty],
    ['the file is not JSON', 'Nadia', 'pw', 'id,name\n1,Amal', RECOVERY_TEXTS.notJson],
    ['the file is empty', 'Nadia', 'pw', '', RECOVERY_TEXTS.notJson],
    [
      'the file is another program’s',
      'Nadia',
      'pw',
      JSON.stringify({ app: 'other', data: {} }),
      RECOVERY_TEXTS.notBackup,
    ],
    [
      'the file has no data',
      'Nadia',
      'pw',
      JSON.stringify({ app: 'tavrune-manager', format: 1 }),
      RECOVERY_TEXTS.notBackup,
    ],
  ])('refused when %s, and nothing changes', async (_case, username, password, text, message) => {
    plant(['Karim', 'old']);
    await expect(recoverCredentials(username, password, async () => text)).rejects.toThrow(message);
    expect(rows()).toEqual([{ id: 1, username: 'Karim', password: 'old' }]);
  });

  it('refused in remote mode before any file is asked for', async () => {
    localStorage.setItem(CONFIG_KEY, JSON.stringify({ backendUrl: 'https://backend.example' }));
    const readProof = vi.fn(async () => snapshot({}));
    await expect(recoverCredentials('Nadia', 'pw', readProof)).rejects.toThrow(RECOVERY_TEXTS.remote);
    expect(readProof).not.toHaveBeenCalled();
    expect(rows()).toEqual([]);
  });

  it('a backup file sets the trimmed user name and the hashed password, whatever its own auth rows say', async () => {
    plant(['Karim', 'old']);
    const text = snapshot({ auth_settings: [{ id: 1, username: 'Intruder', password: 'x' }] });
    expect(await recoverCredentials('  Nadia  ', ' new pw', async () => text)).toBe(
      'Identifiants réinitialisés. Connectez-vous avec « Nadia ».',
    );
    const [row] = rows();
    expect(row.username).toBe('Nadia');
    expect(isPasswordHash(row.password)).toBe(true);
    expect(await credentialsMatch({ username: 'nadia', password: ' new pw' }, await getCredentials())).toBe(true);
    expect(await credentialsMatch({ username: 'Karim', password: 'old' }, await getCredentials())).toBe(false);
  });
});

describe('the proof file', () => {
  function withDialog(answer: unknown, files: Record<string, string>) {
    shell.uninstall();
    shell = installFakeShell({
      commands: {
        read_backup_file: ({ path }) => {
          if (typeof path === 'string' && path in files) return files[path];
          throw 'No such file or directory (os error 2)';
        },
      },
    });
    const open = vi.fn(async () => answer);
    (window as unknown as { __SHELL__: Record<string, unknown> }).__SHELL__.dialog = { open };
    return open;
  }

  it('in the desktop: the JSON open dialog, then read_backup_file with the first path chosen', async () => {
    const open = withDialog(['/backups/a.json', '/backups/b.json'], { '/backups/a.json': 'A', '/backups/b.json': 'B' });
    expect(await readProofFile()).toBe('A');
    expect(open).toHaveBeenCalledWith({
      title: 'Sélectionnez un fichier de sauvegarde Ormatis',
      multiple: false,
      directory: false,
      filters: [{ name: 'JSON', extensions: ['json'] }],
    });
    expect(shell.invoked).toEqual(['read_backup_file']);
  });

  it('in the desktop: a cancelled dialog reads nothing; a failed read hands back the host text', async () => {
    withDialog(null, {});
    await expect(readProofFile()).rejects.toThrow(RECOVERY_TEXTS.cancelled);
    expect(shell.invoked).toEqual([]);
    withDialog('/gone.json', {});
    await expect(readProofFile()).rejects.toBe('No such file or directory (os error 2)');
  });

  describe('outside the desktop', () => {
    beforeEach(() => shell.uninstall());

    function choose(file: unknown, event: 'change' | 'cancel' = 'change') {
      const inputs: HTMLInputElement[] = [];
      vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(function (this: HTMLInputElement) {
        inputs.push(this);
        Object.defineProperty(this, 'files', { value: file ? [file] : [] });
        this.dispatchEvent(new Event(event));
      });
      return inputs;
    }

    it('the page chooser for JSON files gives the file text', async () => {
      const inputs = choose(new File([snapshot({})], 'b.json', { type: 'application/json' }));
      expect(await readProofFile()).toBe(snapshot({}));
      expect(inputs[0]).toMatchObject({ type: 'file', accept: 'application/json,.json' });
    });

    it.each([
      ['nothing chosen', null, 'cancel' as const, RECOVERY_TEXTS.cancelled],
      [
        'an unreadable file',
        { text: () => Promise.reject(new Error('NotReadableError')) },
        'change' as const,
        RECOVERY_TEXTS.unreadable,
      ],
    ])('%s', async (_case, file, event, message) => {
      choose(file, event);
      await expect(readProofFile()).rejects.toThrow(message);
    });
  });
});
