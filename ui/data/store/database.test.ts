import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { migratedDatabase } from '../../testing/migrations';
import { entityApi } from './entityApi';
import { forgetDatabaseHandle, initDatabase, LEGACY_IMPORT_MARKER } from './database';

let shell: FakeShell;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  forgetDatabaseHandle();
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  shell?.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

/** A new start of the page on the same database file. */
async function start(db = shell?.db): Promise<FakeShell> {
  shell?.uninstall();
  forgetDatabaseHandle();
  shell = installFakeShell({ db });
  await initDatabase();
  return shell;
}

const marker = (s: FakeShell) =>
  s.db.prepare('SELECT value FROM app_meta WHERE key = ?').get(LEGACY_IMPORT_MARKER) as { value: string } | undefined;
const ids = (s: FakeShell, table: string) =>
  (s.db.prepare(`SELECT id FROM "${table}" ORDER BY id`).all() as Array<{ id: number }>).map((r) => r.id);
const setLegacy = (table: string, rows: unknown) =>
  localStorage.setItem(`__vorn_entity_${table}`, typeof rows === 'string' ? rows : JSON.stringify(rows));

describe('initDatabase', () => {
  it('first start without legacy rows: writes the marker, then repairs the schema', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2025-01-05T14:03:27.518Z') });
    const s = await start(migratedDatabase());
    vi.useRealTimers();
    expect(marker(s)?.value).toBe('2025-01-05T14:03:27.518Z');
    expect(s.invoked).toEqual(['ensure_schema_cmd']);
    expect(errors).not.toHaveBeenCalled();
  });

  it('imports legacy rows once, keeping their ids, skipping what is not a row', async () => {
    setLegacy('clients', [{ id: 4, name: 'A' }, null, 7, 'x', { id: 7, name: 'B' }, { id: 9, name: 'C' }]);
    setLegacy('suppliers', 'not json');
    setLegacy('quotes', { id: 1 });
    setLegacy('cheques', []);
    const s = await start(migratedDatabase());
    expect(ids(s, 'clients')).toEqual([4, 7, 9]);
    expect(ids(s, 'suppliers')).toEqual([]);
    // One transaction for the table.
    const sent = s.statements.map((st) => st.query);
    const begin = sent.indexOf('BEGIN');
    expect(sent.slice(begin, begin + 5)).toEqual([
      'BEGIN',
      'INSERT INTO "clients" ("id", "name") VALUES ($1, $2)',
      'INSERT INTO "clients" ("id", "name") VALUES ($1, $2)',
      'INSERT INTO "clients" ("id", "name") VALUES ($1, $2)',
      'COMMIT',
    ]);
    const first = marker(s)!.value;

    // The next row created gets an id above the imported ones.
    expect((await entityApi.create('clients', { name: 'D' })).id).toBe(10);

    // A second start finds the marker and reads no browser storage.
    const keySpy = vi.spyOn(Storage.prototype, 'key');
    const again = await start();
    expect(keySpy).not.toHaveBeenCalled();
    expect(ids(again, 'clients')).toEqual([4, 7, 9, 10]);
    expect(marker(again)!.value).toBe(first);
    expect(again.statements.some((st) => /INSERT OR REPLACE/.test(st.query))).toBe(false);
    expect(localStorage.getItem('__vorn_entity_clients')).toContain('"id":4');
  });

  it('skips a table that already holds rows, and still writes the marker', async () => {
    const db = migratedDatabase();
    db.prepare("INSERT INTO clients (id, name) VALUES (1, 'present')").run();
    setLegacy('clients', [{ id: 4, name: 'old' }]);
    const s = await start(db);
    expect(ids(s, 'clients')).toEqual([1]);
    expect(marker(s)).toBeDefined();
  });

  it('a failing table is rolled back, leaves no marker, and the import is retried at the next start', async () => {
    setLegacy('clients', [{ id: 4, name: 'A' }]);
    setLegacy('suppliers', [
      { id: 1, name: 'S1' },
      { id: 2, name: 'S2', no_such_column: 1 },
    ]);
    setLegacy('quotes', [{ id: 3, quote_number: 'DEV-2025-001' }]);
    const s = await start(migratedDatabase());
    expect(ids(s, 'clients')).toEqual([4]);
    expect(ids(s, 'suppliers')).toEqual([]);
    expect(ids(s, 'quotes')).toEqual([]);
    expect(marker(s)).toBeUndefined();
    expect(errors).toHaveBeenCalledWith('[sqlite] legacy migration failed', expect.stringMatching(/no_such_column/));
    expect(s.invoked).toEqual(['ensure_schema_cmd']);

    // Still failing: the tables before it are not imported twice.
    const again = await start();
    expect(ids(again, 'clients')).toEqual([4]);
    expect(marker(again)).toBeUndefined();

    // Mended: the rest is imported and the marker written.
    setLegacy('suppliers', [
      { id: 1, name: 'S1' },
      { id: 2, name: 'S2' },
    ]);
    const third = await start();
    expect(ids(third, 'suppliers')).toEqual([1, 2]);
    expect(ids(third, 'quotes')).toEqual([3]);
    expect(ids(third, 'clients')).toEqual([4]);
    expect(marker(third)).toBeDefined();
  });

  it('a failing COMMIT is rolled back too, and a later start imports the table', async () => {
    setLegacy('clients', [{ id: 4, name: 'A' }]);
    shell = installFakeShell({ db: migratedDatabase() });
    shell.failNext(/^COMMIT$/, 'database is locked');
    await initDatabase();
    expect(ids(shell, 'clients')).toEqual([]);
    expect(marker(shell)).toBeUndefined();
    expect(shell.statements.at(-1)?.query).toBe('ROLLBACK');
    const again = await start();
    expect(ids(again, 'clients')).toEqual([4]);
  });

  it('a database that cannot be loaded fails the boot before anything is sent or written', async () => {
    setLegacy('clients', [{ id: 4, name: 'A' }]);
    shell = installFakeShell({ db: migratedDatabase(), loadError: 'unable to open database file' });
    await expect(initDatabase()).rejects.toBe('unable to open database file');
    expect(shell.statements).toEqual([]);
    expect(shell.invoked).toEqual([]);
    // The failed load is kept for the life of the page.
    await expect(initDatabase()).rejects.toBe('unable to open database file');
  });

  it('a failing schema repair is logged and the boot goes on', async () => {
    shell = installFakeShell({
      db: migratedDatabase(),
      commands: {
        ensure_schema_cmd: () => {
          throw 'no data folder';
        },
      },
    });
    await expect(initDatabase()).resolves.toBeUndefined();
    expect(errors).toHaveBeenCalledWith('[sqlite] ensure_schema failed', 'no data folder');
    expect(marker(shell)).toBeDefined();
  });
});
