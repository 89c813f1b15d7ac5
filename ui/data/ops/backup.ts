import { backupTables, mergeImportOn, snapshotOf, type BackupSnapshot, type MergeResult } from '../rules/backup';
import { transaction } from '../store/transaction';

// The snapshot read and the merge as units of their own. Both hold the data
// lock: the snapshot is never read inside another unit's open transaction,
// so the file is consistent, and the merge is one transaction, so a file
// that fails part way leaves the database as it was.

/** Every backed-up table read whole, in one unit; writes nothing. */
export function buildSnapshot(now: () => Date = () => new Date()): Promise<BackupSnapshot> {
  return transaction(async (tx) => {
    // Reads do not depend on each other: all are sent at once.
    const read = await Promise.all(backupTables.map((table) => tx.list(table)));
    const rows = Object.fromEntries(backupTables.map((table, i) => [table, read[i]])) as unknown as Parameters<
      typeof snapshotOf
    >[0];
    return snapshotOf(rows, now());
  });
}

/** `mergeImportOn` as one unit: the file's rows land all together or not at all. */
export function mergeImport(snapshot: BackupSnapshot): Promise<MergeResult> {
  return transaction((tx) => mergeImportOn(tx, snapshot));
}
