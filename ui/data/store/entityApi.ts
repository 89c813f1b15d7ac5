import { hasShellInterface, isDesktop } from '../../shell/host/native';
import { markChanged } from './changes';
import { calledInsideTransaction, exclusive, insideTransactionWork } from './lock';
import { sqlAdapter } from './sqlAdapter';
import { storageAdapter } from './storageAdapter';
import type { Adapter, Id, Row, RowInput, RowOf, TableName } from './types';

/** The SQL adapter inside the desktop, browser storage elsewhere; chosen anew on every call. */
export function currentAdapter(): Adapter {
  return isDesktop() ? sqlAdapter : storageAdapter;
}

/**
 * The only road to stored rows. Every write counts one change at the moment
 * of the call, whatever its outcome. Each operation is one unit under the
 * data lock, so it never lands inside another screen's transaction. Several
 * writes that belong together go through `transaction` (./transaction).
 * Called from inside a transaction's work, where it would wait for that very
 * unit for ever, it fails at once instead (see ./lock).
 */
export const entityApi = {
  list<T extends TableName>(table: T): Promise<RowOf<T>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.list(table)) as Promise<RowOf<T>[]>;
  },
  /** The rows whose column holds the value, ordered by id: a document's own rows without reading whole tables. */
  listWhere<T extends TableName>(
    table: T,
    column: keyof RowOf<T> & string,
    value: string | number,
  ): Promise<RowOf<T>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listWhere(table, column, [value])) as Promise<RowOf<T>[]>;
  },
  /**
   * The rows whose column holds one of the values, ordered by id: the rows
   * of several documents (a client's cheques' versements) in one read.
   */
  listWhereIn<T extends TableName>(
    table: T,
    column: keyof RowOf<T> & string,
    values: readonly (string | number)[],
  ): Promise<RowOf<T>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listWhere(table, column, values)) as Promise<RowOf<T>[]>;
  },
  /**
   * Every row with only the columns named, ordered by id: for a screen that
   * draws a few columns of a long table (its other columns, such as an
   * invoice's lines, can weigh far more than what is shown).
   */
  listColumns<T extends TableName, C extends keyof RowOf<T> & string>(
    table: T,
    columns: readonly C[],
  ): Promise<Pick<RowOf<T>, C>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listColumns(table, columns)) as Promise<Pick<RowOf<T>, C>[]>;
  },
  create<T extends TableName>(table: T, row: RowInput<T>): Promise<RowOf<T>> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    markChanged();
    const adapter = currentAdapter();
    return exclusive(() => adapter.create(table, row as Row)) as Promise<RowOf<T>>;
  },
  update<T extends TableName>(table: T, id: Id, fields: RowInput<T>): Promise<RowOf<T>> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    markChanged();
    const adapter = currentAdapter();
    return exclusive(() => adapter.update(table, id, fields as Row)) as Promise<RowOf<T>>;
  },
  remove(table: TableName, id: Id): Promise<void> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    markChanged();
    const adapter = currentAdapter();
    return exclusive(() => adapter.remove(table, id));
  },
  seed<T extends TableName>(table: T, rows: RowInput<T>[]): Promise<void> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    markChanged();
    const adapter = currentAdapter();
    return exclusive(() => adapter.seed(table, rows as Row[]));
  },
};

/** Module start: `window.__VORN__` holds the browser-storage adapter unless a page script provided one. */
export function installDesktopShim(): void {
  const w = window as unknown as { __VORN__?: unknown };
  if (hasShellInterface()) w.__VORN__ = undefined;
  const current = w.__VORN__ as { list?: unknown } | null | undefined;
  if (!current || typeof current !== 'object' || typeof current.list !== 'function') {
    w.__VORN__ = storageAdapter;
    console.log('[VORN] Desktop shim initialized — data stored in localStorage');
  }
}
