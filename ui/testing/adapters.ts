// The two places rows live, for contract tests that must hold in both: the
// SQL adapter over a real SQLite database with the host's migrations (behind
// the fake shell), and the browser-storage adapter. Each can read a table
// straight from where it is kept and make the next write to a table fail.
import { vi } from 'vitest';
import { resetChanges } from '../data/store/changes';
import { forgetDatabaseHandle } from '../data/store/database';
import { installFakeShell, type FakeShell } from './fakeShell';
import { migratedDatabase } from './migrations';

export interface AdapterEnvironment {
  name: string;
  setUp(): void;
  tearDown(): void;
  /** A read of the table fails with `error` (SQL only: browser storage reads an unreadable table as empty). */
  failNextRead?(table: string, error: string): void;
  /** The statements sent to the database (SQL only; empty for browser storage). */
  statements(): string[];
  /** The table's rows as stored, by id (SQL) or in stored order (browser storage). */
  rowsOf(table: string): Array<Record<string, unknown>>;
  /** A write into the table (an insert, an update, a delete) fails with `error`: the next one, or the one after `skip` others. */
  failNextWrite(table: string, error: string, skip?: number): void;
}

function sqlEnvironment(): AdapterEnvironment {
  let shell: FakeShell | undefined;
  const quote = (name: string) => `"${name.replace(/"/g, '""')}"`;
  const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const writes = (table: string) => new RegExp(`^(INSERT INTO|UPDATE|DELETE FROM) ${escape(quote(table))} `);
  return {
    name: 'SQL adapter (desktop)',
    setUp() {
      forgetDatabaseHandle();
      resetChanges();
      shell = installFakeShell({ db: migratedDatabase() });
    },
    tearDown() {
      shell?.uninstall();
      shell = undefined;
    },
    rowsOf: (table) =>
      shell!.db.prepare(`SELECT * FROM ${quote(table)} ORDER BY id`).all() as Array<Record<string, unknown>>,
    failNextWrite: (table, error, skip = 0) => shell!.failNext(writes(table), error, skip),
    failNextRead: (table, error) => shell!.failNext(new RegExp(`^SELECT \\* FROM ${escape(quote(table))}`), error),
    statements: () => shell!.statements.map((s) => s.query),
  };
}

function storageEnvironment(): AdapterEnvironment {
  const key = (table: string) => `__vorn_entity_${table}`;
  const original = Storage.prototype.setItem;
  return {
    name: 'browser-storage adapter',
    setUp() {
      resetChanges();
      localStorage.clear();
    },
    tearDown() {
      localStorage.clear();
      vi.restoreAllMocks();
    },
    rowsOf: (table) => JSON.parse(localStorage.getItem(key(table)) ?? '[]') as Array<Record<string, unknown>>,
    statements: () => [],
    failNextWrite(table, error, skip = 0) {
      let armed = true;
      vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, k: string, v: string) {
        if (armed && k === key(table) && skip-- === 0) {
          armed = false;
          throw new Error(error);
        }
        original.call(this, k, v);
      });
    },
  };
}

export const adapterEnvironments: AdapterEnvironment[] = [sqlEnvironment(), storageEnvironment()];
