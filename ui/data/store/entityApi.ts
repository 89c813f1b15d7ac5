import { hasShellInterface, isDesktop } from '../../shell/host/native';
import { markChanged } from './changes';
import { calledInsideTransaction, exclusive, insideTransactionWork } from './lock';
import { sqlAdapter } from './sqlAdapter';
import { storageAdapter } from './storageAdapter';
import type { Adapter, Id, LinesFilter, LinesLimit, LinesRead, Row, RowInput, RowOf, TableName } from './types';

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
  /** Only the named columns of every row, as `list` orders them: what a screen draws, without the rest. */
  listColumns<T extends TableName, C extends keyof RowOf<T> & string>(
    table: T,
    columns: readonly C[],
  ): Promise<Pick<RowOf<T>, C>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listColumns(table, columns)) as Promise<Pick<RowOf<T>, C>[]>;
  },
  /**
   * Each value held in the column with the number of rows holding it, as
   * `{ [column]: value, count }`, in no particular order: counts per
   * supplier without reading the products.
   */
  countBy<T extends TableName, C extends keyof RowOf<T> & string>(
    table: T,
    column: C,
  ): Promise<Array<Pick<RowOf<T>, C> & { count: number }>> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.countBy(table, column)) as Promise<Array<Pick<RowOf<T>, C> & { count: number }>>;
  },
  /**
   * Only the named columns of the rows whose `column`, as a number (none or
   * not a number: 0), is at or below `boundColumn`'s, as `list` orders them:
   * the products at or below their threshold without reading the others.
   */
  listAtOrBelow<T extends TableName, C extends keyof RowOf<T> & string>(
    table: T,
    columns: readonly C[],
    column: keyof RowOf<T> & string,
    boundColumn: keyof RowOf<T> & string,
  ): Promise<Pick<RowOf<T>, C>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listAtOrBelow(table, columns, column, boundColumn)) as Promise<Pick<RowOf<T>, C>[]>;
  },
  /**
   * Only the named columns of the rows the filter keeps, as `list` orders
   * them, each with only the named fields of the objects in its JSON array
   * `linesColumn` (`LinesRead`): the documents' lines as a report sums
   * them, without their descriptions and other fields. With `limit`, a row
   * whose lines pass it comes marked `oversized`, its lines left unread.
   */
  listLines<
    T extends TableName,
    C extends keyof RowOf<T> & string,
    L extends keyof RowOf<T> & string,
    F extends string,
  >(
    table: T,
    columns: readonly C[],
    linesColumn: L,
    fields: readonly F[],
    filter?: LinesFilter & { column: keyof RowOf<T> & string },
    limit?: LinesLimit,
  ): Promise<Array<Pick<RowOf<T>, C> & Partial<Pick<RowOf<T>, L>> & LinesRead<F>>> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listLines(table, columns, linesColumn, fields, filter, limit)) as Promise<
      Array<Pick<RowOf<T>, C> & Partial<Pick<RowOf<T>, L>> & LinesRead<F>>
    >;
  },
  /**
   * The `limit` rows whose column, read as text (none: ""), is greatest,
   * greatest first; equal texts keep the order `list` gives (lowest id first).
   * The latest few of a long history without reading it whole.
   */
  latestBy<T extends TableName>(table: T, column: keyof RowOf<T> & string, limit: number): Promise<RowOf<T>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.latestBy(table, column, limit)) as Promise<RowOf<T>[]>;
  },
  /**
   * The `limit` rows of highest id, whole, lowest id first (as `list` gives
   * them): the rows a list shown newest first draws at the top, without
   * reading the others.
   */
  listNewest<T extends TableName>(table: T, limit: number): Promise<RowOf<T>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.listNewest(table, limit)) as Promise<RowOf<T>[]>;
  },
  /**
   * For each of the values held in `groupColumn` (the products of a list,
   * say), the row whose `column`, read as text, is greatest, the first in
   * `list` order on a tie; ordered by id. A value with no row gives none.
   */
  latestPerGroup<T extends TableName>(
    table: T,
    groupColumn: keyof RowOf<T> & string,
    column: keyof RowOf<T> & string,
    groups: readonly (string | number)[],
  ): Promise<RowOf<T>[]> {
    if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('entityApi'));
    const adapter = currentAdapter();
    return exclusive(() => adapter.latestPerGroup(table, groupColumn, column, groups)) as Promise<RowOf<T>[]>;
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
