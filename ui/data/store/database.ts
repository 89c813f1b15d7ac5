import { Database, invoke } from '../../shell/host/native';
import { exclusive } from './lock';
import { inTransaction, insertRow, isTableEmptyOn, rollBack } from './sql';
import { ENTITY_KEY_PREFIX } from './storageAdapter';
import type { Row } from './types';
import { writeFailureOf, type WriteFailure } from './writeFailure';

export const DATABASE_URL = 'sqlite:ormatis.db';
export const LEGACY_IMPORT_MARKER = 'legacy_localstorage_imported';

let handle: Promise<Database> | null = null;
let writeProblem: WriteFailure | undefined;

/**
 * The page's single database handle. The first call loads the database (the
 * host applies pending migrations); every later call gets that same outcome,
 * success or failure, for the life of the page.
 */
export function getDatabase(): Promise<Database> {
  if (!handle) handle = Database.load(DATABASE_URL);
  return handle;
}

/** Forgets the handle, as a new page would; for tests. */
export function forgetDatabaseHandle(): void {
  handle = null;
  writeProblem = undefined;
}

/** Why the database could not be written when the page started, or none. */
export function databaseWriteProblem(): WriteFailure | undefined {
  return writeProblem;
}

/**
 * Tries one write and rolls it back: the database header's user version set
 * to its own value, which makes SQLite take the write lock and open its
 * journal beside the file, as every save does. Gives the cause when the
 * database cannot be written (its file, its folder or its disk read-only);
 * none when it can, or when the try failed for any other reason (a lock
 * held by another program, say), which a save then reports itself.
 */
export async function probeWrites(db: Database): Promise<WriteFailure | undefined> {
  return exclusive(async () => {
    let failure: unknown;
    try {
      await db.execute('BEGIN IMMEDIATE');
    } catch (err) {
      return writeFailureOf(err);
    }
    try {
      const [row] = await db.select<{ user_version: number }>('PRAGMA user_version');
      await db.execute(`PRAGMA user_version = ${Math.trunc(Number(row?.user_version ?? 0))}`);
    } catch (err) {
      failure = err;
    } finally {
      await rollBack(db).catch((err: unknown) => console.error('[sqlite] write check not rolled back', err));
    }
    if (failure !== undefined && !writeFailureOf(failure)) console.error('[sqlite] write check failed', failure);
    return writeFailureOf(failure);
  });
}

export async function isTableEmpty(table: string): Promise<boolean> {
  return isTableEmptyOn(await getDatabase(), table);
}

/** The rows that an older version kept in browser storage, by table, in storage order. */
function collectLegacyTables(): Array<[string, unknown[]]> {
  const found: Array<[string, unknown[]]> = [];
  try {
    const storage = window.localStorage;
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (!key || !key.startsWith(ENTITY_KEY_PREFIX)) continue;
      try {
        const parsed: unknown = JSON.parse(storage.getItem(key) ?? '[]');
        if (Array.isArray(parsed)) found.push([key.slice(ENTITY_KEY_PREFIX.length), parsed]);
      } catch {
        // Not JSON: skipped.
      }
    }
  } catch {
    return [];
  }
  return found;
}

/**
 * Copies rows that an older version kept in browser storage into the
 * database, once: each still-empty table in its own transaction, ids kept;
 * then the marker in `app_meta`. A failure is logged, leaves no marker, and
 * the next start tries again for the tables still empty. Never throws.
 */
export async function importLegacyLocalStorage(): Promise<void> {
  try {
    const db = await getDatabase();
    await exclusive(async () => {
      const done = await db.select('SELECT value FROM app_meta WHERE key = $1', [LEGACY_IMPORT_MARKER]);
      if (done.length > 0) return;
      for (const [table, rows] of collectLegacyTables()) {
        if (rows.length === 0 || !(await isTableEmptyOn(db, table))) continue;
        await inTransaction(db, async () => {
          for (const row of rows) {
            if (row !== null && typeof row === 'object' && !Array.isArray(row)) await insertRow(db, table, row as Row);
          }
        });
      }
      await db.execute('INSERT OR REPLACE INTO app_meta (key, value) VALUES ($1, $2)', [
        LEGACY_IMPORT_MARKER,
        new Date().toISOString(),
      ]);
    });
  } catch (err) {
    console.error('[sqlite] legacy migration failed', err);
  }
}

/**
 * The boot step before the first render in the desktop: load the database,
 * import older browser-stored rows once, have the host repair the schema,
 * and find whether the database can be written (`databaseWriteProblem`).
 * Fails only when the database cannot be loaded, and then writes nothing.
 */
export async function initDatabase(): Promise<void> {
  const db = await getDatabase();
  await importLegacyLocalStorage();
  try {
    await invoke('ensure_schema_cmd');
  } catch (err) {
    console.error('[sqlite] ensure_schema failed', err);
  }
  writeProblem = await probeWrites(db);
  if (writeProblem) console.error(`[sqlite] the database cannot be written (${writeProblem})`);
}
