import { isDesktop } from '../../shell/host/native';
import { markChanged } from './changes';
import { getDatabase } from './database';
import {
  asTransactionWork,
  calledInsideTransaction,
  exclusive,
  insideTransactionWork,
  resumingTransactionWork,
} from './lock';
import { inTransaction, insertRow, insertRows, isTableEmptyOn } from './sql';
export { inTransaction } from './sql';
import { sqlRowOps } from './sqlAdapter';
import { storageRowOps, type StorageLike } from './storageAdapter';
import type { Id, Row, RowInput, RowOf, SqlConn, TableName } from './types';

/** What a transaction's work may do; valid only until the work's promise settles. */
export interface Tx {
  list<T extends TableName>(table: T): Promise<RowOf<T>[]>;
  /**
   * The rows whose column holds one of the values, by id: a few rows of a
   * large table (the products of a sale, the documents of one number)
   * without reading the rest. No values, no rows.
   */
  listWhere<T extends TableName>(
    table: T,
    column: keyof RowOf<T> & string,
    values: readonly unknown[],
  ): Promise<RowOf<T>[]>;
  /** Like `entityApi.create`: the database assigns the id; counts one change. */
  create<T extends TableName>(table: T, row: RowInput<T>): Promise<RowOf<T>>;
  /** Like `entityApi.update`; counts one change. */
  update<T extends TableName>(table: T, id: Id, fields: RowInput<T>): Promise<RowOf<T>>;
  /** Like `entityApi.remove`, dependents first; counts one change. */
  remove(table: TableName, id: Id): Promise<{ removedTables: Record<string, number> }>;
  /**
   * Adds `delta` to a numeric column of one row where the row is stored: the
   * stored value (NULL or not a number counts 0) plus `delta`, rounded to 6
   * decimals and, with `atLeastZero`, never below 0. Whatever another unit
   * wrote to that value before this one ran is kept, not overwritten from an
   * earlier read. True when the row exists. Counts one change.
   */
  adjustNumber<T extends TableName>(
    table: T,
    id: Id,
    column: NumericColumn<T>,
    delta: number,
    options?: { atLeastZero?: boolean },
  ): Promise<boolean>;
  /**
   * `adjustNumber` for several rows at once, in one statement when every id
   * is a distinct one (else one after the other, in order): for each change,
   * true when its row exists. Counts one change per row asked for.
   */
  adjustNumbers<T extends TableName>(
    table: T,
    column: NumericColumn<T>,
    changes: readonly NumberChange[],
    options?: { atLeastZero?: boolean },
  ): Promise<boolean[]>;
  /**
   * Inserts the rows, the database assigning their ids in the given order;
   * unlike `create`, reads none of them back. In the shop database, rows of
   * the same columns go in one statement, kept whole or not at all. Counts
   * one change per row.
   */
  createMany<T extends TableName>(table: T, rows: readonly RowInput<T>[]): Promise<void>;
  /** Inserts the row with all its keys, its id included; counts nothing (imports). */
  insertRow<T extends TableName>(table: T, row: RowInput<T>): Promise<void>;
  /**
   * `insertRow` of each row, in order; counts nothing (imports). In the shop
   * database consecutive rows of the same keys go in one statement, kept
   * whole or not at all.
   */
  insertRows<T extends TableName>(table: T, rows: readonly RowInput<T>[]): Promise<void>;
  /** Only the named columns of every row, by id: a table's ids without the rest. */
  listColumns<T extends TableName, C extends keyof RowOf<T> & string>(
    table: T,
    columns: readonly C[],
  ): Promise<Pick<RowOf<T>, C>[]>;
  isEmpty(table: TableName): Promise<boolean>;
}

/** One row's change for `adjustNumbers`. */
export interface NumberChange {
  id: Id;
  delta: number;
}

/** The columns of the table that hold numbers. */
export type NumericColumn<T extends TableName> = {
  [K in keyof RowOf<T>]-?: RowOf<T>[K] extends number | null ? K : never;
}[keyof RowOf<T>] &
  string;

/** The operations behind a Tx, on rows of any shape. */
interface RowTx {
  list(table: string): Promise<Row[]>;
  listWhere(table: string, column: string, values: readonly unknown[]): Promise<Row[]>;
  create(table: string, row: Row): Promise<Row>;
  update(table: string, id: Id, fields: Row): Promise<Row>;
  remove(table: string, id: Id): Promise<{ removedTables: Record<string, number> }>;
  adjustNumber(
    table: string,
    id: Id,
    column: string,
    delta: number,
    options?: { atLeastZero?: boolean },
  ): Promise<boolean>;
  adjustNumbers(
    table: string,
    column: string,
    changes: readonly NumberChange[],
    options?: { atLeastZero?: boolean },
  ): Promise<boolean[]>;
  createMany(table: string, rows: readonly Row[]): Promise<void>;
  insertRow(table: string, row: Row): Promise<void>;
  insertRows(table: string, rows: readonly Row[]): Promise<void>;
  listColumns(table: string, columns: readonly string[]): Promise<Row[]>;
  isEmpty(table: string): Promise<boolean>;
}

/**
 * The Tx handed to the work: refuses calls once the work has ended, and keeps
 * its calls so that the unit waits for them before its COMMIT or ROLLBACK (a
 * call the work forgot to await must not run after them, outside the unit).
 */
function guarded(tx: RowTx) {
  let open = true;
  const calls: Promise<unknown>[] = [];
  const wrap =
    <A extends unknown[], R>(fn: (...args: A) => Promise<R>) =>
    (...args: A): Promise<R> => {
      if (!open) return Promise.reject(new Error('transaction already finished: use the Tx only inside its work'));
      let call: Promise<R>;
      try {
        call = fn(...args);
      } catch (err) {
        call = Promise.reject(err);
      }
      calls.push(call);
      call.catch(() => undefined); // raised by `settle` when the work leaves it
      const resumed = resumingTransactionWork(call);
      resumed.catch(() => undefined); // the work's to handle, as `call` was
      return resumed;
    };
  const rows: RowTx = {
    list: wrap(tx.list),
    listWhere: wrap(tx.listWhere),
    create: wrap(tx.create),
    update: wrap(tx.update),
    remove: wrap(tx.remove),
    adjustNumber: wrap(tx.adjustNumber),
    adjustNumbers: wrap(tx.adjustNumbers),
    createMany: wrap(tx.createMany),
    insertRow: wrap(tx.insertRow),
    insertRows: wrap(tx.insertRows),
    listColumns: wrap(tx.listColumns),
    isEmpty: wrap(tx.isEmpty),
  };
  // The rows are those of the schema the names are checked against.
  const handle = rows as unknown as Tx;
  /**
   * Closes the handle and waits for every call made through it; a call that
   * failed fails the unit, even when the work caught its error or never
   * awaited it: the unit keeps all of its writes or none.
   */
  const settle = async (): Promise<void> => {
    open = false;
    const outcomes = await Promise.allSettled(calls);
    const failed = outcomes.find((o): o is PromiseRejectedResult => o.status === 'rejected');
    if (failed) throw failed.reason;
  };
  return { handle, settle };
}

/** Runs the work, then waits for its Tx calls; the work's error, else a call's, fails the unit. */
async function runWork<T>(tx: RowTx, work: (tx: Tx) => Promise<T>): Promise<T> {
  const { handle, settle } = guarded(tx);
  let result: T;
  try {
    result = await asTransactionWork(() => work(handle));
  } catch (err) {
    await settle().catch(() => undefined);
    throw err;
  }
  await settle();
  return result;
}

/** The row operations of a unit; every write counts one change, as through `entityApi`. */
type RowWrites = Pick<
  RowTx,
  'list' | 'listWhere' | 'create' | 'update' | 'remove' | 'adjustNumber' | 'adjustNumbers' | 'createMany'
>;

interface RowOps extends Omit<RowWrites, 'adjustNumber' | 'adjustNumbers'> {
  adjustNumber(table: string, id: Id, column: string, delta: number, atLeastZero: boolean): Promise<boolean>;
  adjustNumbers(
    table: string,
    column: string,
    changes: readonly NumberChange[],
    atLeastZero: boolean,
  ): Promise<boolean[]>;
}

function countedWrites(ops: RowOps): RowWrites {
  return {
    list: ops.list,
    listWhere: ops.listWhere,
    create: (table, row) => {
      markChanged();
      return ops.create(table, row);
    },
    update: (table, id, fields) => {
      markChanged();
      return ops.update(table, id, fields);
    },
    remove: (table, id) => {
      markChanged();
      return ops.remove(table, id);
    },
    adjustNumber: (table, id, column, delta, options) => {
      markChanged();
      if (!Number.isFinite(delta))
        return Promise.reject(new Error(`not a finite change for ${table}.${column}: ${delta}`));
      return ops.adjustNumber(table, id, column, delta, options?.atLeastZero === true);
    },
    adjustNumbers: (table, column, changes, options) => {
      for (const _ of changes) markChanged();
      const bad = changes.find((c) => !Number.isFinite(c.delta));
      if (bad) return Promise.reject(new Error(`not a finite change for ${table}.${column}: ${bad.delta}`));
      return ops.adjustNumbers(table, column, changes, options?.atLeastZero === true);
    },
    createMany: (table, rows) => {
      for (const _ of rows) markChanged();
      return ops.createMany(table, rows);
    },
  };
}

function sqlTx(conn: SqlConn): RowTx {
  const ops = sqlRowOps(conn);
  return {
    ...countedWrites(ops),
    insertRow: async (table, row) => {
      await insertRow(conn, table, row);
    },
    insertRows: (table, rows) => insertRows(conn, table, rows),
    listColumns: ops.listColumns,
    isEmpty: (table) => isTableEmptyOn(conn, table),
  };
}

/** Storage that remembers the first value of every key it overwrites, so that it can put them back. */
function journaled(base: () => StorageLike) {
  const before = new Map<string, string | null>();
  const remember = (key: string) => {
    if (!before.has(key)) before.set(key, base().getItem(key));
  };
  const storage: StorageLike = {
    get length() {
      return base().length;
    },
    key: (i) => base().key(i),
    getItem: (k) => base().getItem(k),
    setItem: (k, v) => {
      remember(k);
      base().setItem(k, v);
    },
    removeItem: (k) => {
      remember(k);
      base().removeItem(k);
    },
  };
  const restore = () => {
    for (const [key, value] of before) {
      if (value === null) base().removeItem(key);
      else base().setItem(key, value);
    }
  };
  return { storage, restore };
}

function storageTx(storage: StorageLike): RowTx {
  const ops = storageRowOps(() => storage);
  return {
    ...countedWrites(ops),
    insertRow: ops.insertRow,
    insertRows: ops.insertRows,
    listColumns: ops.listColumns,
    isEmpty: ops.isEmpty,
  };
}

/**
 * Runs a business operation that writes several rows as one unit: either
 * every write lands or none does. The shop database gets BEGIN … COMMIT
 * (ROLLBACK on any error); in browser storage the touched tables are put back.
 *
 * A failed `tx` call fails the unit even when the work caught its error.
 *
 * The whole unit holds the data lock, so no other screen's write can slip in
 * between (and be rolled back with it) and no other unit sees it half-done.
 * Inside `work`, use only `tx`: calling `entityApi` or `transaction` there
 * would wait for this very unit and never finish. Such a call made while the
 * work's own code runs (its body up to the first await, and right after each
 * awaited `tx` call) fails at once with an error naming the mistake; the
 * business rules take `tx` and cannot reach either (an import rule).
 */
export function transaction<T>(work: (tx: Tx) => Promise<T>): Promise<T> {
  if (insideTransactionWork()) return Promise.reject(calledInsideTransaction('transaction'));
  return exclusive(async () => {
    if (isDesktop()) {
      const db = await getDatabase();
      return inTransaction(db, () => runWork(sqlTx(db), work));
    }
    const { storage, restore } = journaled(() => window.localStorage);
    try {
      return await runWork(storageTx(storage), work);
    } catch (err) {
      restore();
      throw err;
    }
  });
}
