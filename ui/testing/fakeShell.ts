// A stand-in for the desktop host in unit tests: the same page globals
// (`__SHELL_IPC__`, `__SHELL__`), with the SQL facility backed by a real
// SQLite database (better-sqlite3) carrying the real migrations. Statements
// answer asynchronously, one after another, like the host's single connection.
import type Sqlite from 'better-sqlite3';
import { jsonFields } from './jsonFields';
import { migratedDatabase } from './migrations';

export interface FakeShellOptions {
  db?: Sqlite.Database;
  /** When set, `sql.load` rejects with this text. */
  loadError?: string;
  /** Host commands by name; an unknown name rejects like the host does. */
  commands?: Record<string, (args: Record<string, unknown>) => unknown>;
}

export interface FakeShell {
  db: Sqlite.Database;
  /** Every statement sent, in order. */
  statements: Array<{ op: 'select' | 'execute'; query: string; values: unknown[] }>;
  invoked: string[];
  /** Makes the next statement whose text matches fail with `error`, after letting `skip` such statements through. */
  failNext(match: RegExp, error: string, skip?: number): void;
  uninstall(): void;
}

// The host binds the values to $1, $2, ... by number, or to bare ? in order.
function bind(query: string, values: unknown[]): unknown[] {
  if (values.length === 0) return [];
  const plain = values.map((v) => (typeof v === 'boolean' ? (v ? 1 : 0) : v));
  if (!/\$\d/.test(query)) return plain;
  const named: Record<string, unknown> = {};
  plain.forEach((v, i) => {
    named[String(i + 1)] = v;
  });
  return [named];
}

export function installFakeShell(options: FakeShellOptions = {}): FakeShell {
  const db = options.db ?? migratedDatabase();
  // The host registers this function on every connection.
  db.function('json_fields', { varargs: true, deterministic: true }, jsonFields);
  const statements: FakeShell['statements'] = [];
  const invoked: string[] = [];
  const failures: Array<{ match: RegExp; error: string; skip: number }> = [];
  let queue: Promise<unknown> = Promise.resolve();

  // The host answers each statement later, in arrival order.
  const run = <T>(op: 'select' | 'execute', query: string, values: unknown[] = []): Promise<T> => {
    const next = queue.then(
      () =>
        new Promise<T>((resolve, reject) => {
          setTimeout(() => {
            statements.push({ op, query, values });
            const failure = failures.findIndex((f) => f.match.test(query) && f.skip-- === 0);
            if (failure >= 0) {
              reject(failures.splice(failure, 1)[0].error);
              return;
            }
            try {
              const stmt = db.prepare(query);
              const args = bind(query, values);
              if (op === 'select') {
                resolve((stmt.reader ? stmt.all(...args) : (stmt.run(...args), [])) as T);
              } else {
                const info = stmt.run(...args);
                resolve({ rowsAffected: info.changes, lastInsertId: Number(info.lastInsertRowid) } as T);
              }
            } catch (err) {
              reject(`error returned from database: ${(err as Error).message}`);
            }
          }, 0);
        }),
    );
    queue = next.catch(() => undefined);
    return next;
  };

  const commands: Record<string, (args: Record<string, unknown>) => unknown> = {
    ...(options.commands ?? { ensure_schema_cmd: () => 'ok' }),
  };
  // The host's export: it reads each table whole, by id, on the database's
  // connection, writes the snapshot indented by two spaces, and stores the
  // file as `write_backup_file` does (the test's own, when it gives one).
  commands.export_backup_file ??= async (args) => {
    const data: Record<string, unknown> = {};
    for (const table of args.tables as string[]) {
      data[table] = await run('select', `SELECT * FROM "${table.replace(/"/g, '""')}" ORDER BY id`);
    }
    const content = JSON.stringify({ app: args.app, format: args.format, exportedAt: args.exportedAt, data }, null, 2);
    const write = commands.write_backup_file;
    if (!write) throw `Command write_backup_file not found`;
    return write({ path: args.path, content });
  };
  const w = window as unknown as Record<string, unknown>;
  w.__SHELL_IPC__ = { window: 'main', post: () => Promise.reject('not used by the fake') };
  w.__SHELL__ = {
    core: {
      invoke: async (name: string, args: Record<string, unknown> = {}) => {
        invoked.push(name);
        const command = commands[name];
        if (!command) throw `Command ${name} not found`;
        return command(args);
      },
    },
    sql: {
      load: async (address: string) => {
        if (options.loadError) throw options.loadError;
        return address;
      },
      select: (_db: string, query: string, values: unknown[]) => run('select', query, values),
      execute: (_db: string, query: string, values: unknown[]) => run('execute', query, values),
      close: async () => true,
    },
  };

  return {
    db,
    statements,
    invoked,
    failNext: (match, error, skip = 0) => failures.push({ match, error, skip }),
    uninstall: () => {
      delete w.__SHELL_IPC__;
      delete w.__SHELL__;
    },
  };
}
