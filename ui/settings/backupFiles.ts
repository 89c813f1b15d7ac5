import {
  BACKUP_FILTERS,
  BACKUP_TEXTS,
  backupFileName,
  exportFileRequest,
  importMessage,
  parseBackupText,
} from '../data/rules/backup';
import { mergeImport } from '../data/ops/backup';
import { exclusive } from '../data/store/lock';
import { dialogs, errorText, invoke } from '../shell/host/native';

// The export to a file and the import from one, with the host's dialogs and
// file commands. They sit with the Settings screen, their only caller,
// because the data layer reaches the host only through the store.

export interface BackupOutcome {
  ok: boolean;
  message: string;
}

/**
 * Writes the snapshot where the user says. Never throws; the message is
 * French in every language. The host reads the tables and writes the file
 * itself (a shop's rows are tens of megabytes of JSON: carried to the page
 * and back they took twenty times as long as the reads). It does so under
 * the data lock, like every read of the page, so the file never holds half
 * of another unit's work; the rows are those stored once the path is chosen.
 */
export async function exportData(): Promise<BackupOutcome> {
  try {
    const path = await dialogs.save({
      title: BACKUP_TEXTS.exportTitle,
      defaultPath: backupFileName(),
      filters: BACKUP_FILTERS,
    });
    if (typeof path !== 'string' || path === '') return { ok: false, message: BACKUP_TEXTS.exportCancelled };
    await exclusive(() => invoke('export_backup_file', { ...exportFileRequest(path, new Date()) }));
    return { ok: true, message: BACKUP_TEXTS.exported + path };
  } catch (err) {
    console.error('[VORN] export failed', err);
    return { ok: false, message: BACKUP_TEXTS.exportError + errorText(err) };
  }
}

/** The snapshot in the file at `path`, read by the host. */
async function readSnapshot(path: string) {
  const text = await invoke<unknown>('read_backup_file', { path });
  return parseBackupText(typeof text === 'string' ? text : '');
}

/** Merges a backup file the user picks into the stored rows. Never throws; the message is French in every language. */
export async function importData(): Promise<BackupOutcome> {
  try {
    const chosen = await dialogs.open({
      title: BACKUP_TEXTS.importTitle,
      multiple: false,
      directory: false,
      filters: BACKUP_FILTERS,
    });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (typeof path !== 'string' || path === '') return { ok: false, message: BACKUP_TEXTS.importCancelled };
    // The file's text is dropped once parsed: only its rows are kept while they go in.
    const result = await mergeImport(await readSnapshot(path));
    return { ok: true, message: importMessage(result) };
  } catch (err) {
    console.error('[VORN] import failed', err);
    return { ok: false, message: BACKUP_TEXTS.importError + errorText(err) };
  }
}
