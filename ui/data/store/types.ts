import type { TableName, TableRows } from './schema.generated';

export type { TableName } from './schema.generated';

export type Row = Record<string, unknown>;
export type Id = number | string;

/** A row of the table as stored. */
export type RowOf<T extends TableName> = TableRows[T];
/** What a write gives for a row of the table: some of its columns. */
export type RowInput<T extends TableName> = Partial<TableRows[T]>;

/** The row operations that both storage adapters offer. */
export interface Adapter {
  list(table: TableName): Promise<Row[]>;
  /** The rows whose column holds one of the values (ids and numbers compared as numbers), ordered by id. */
  listWhere(table: TableName, column: string, values: readonly unknown[]): Promise<Row[]>;
  /** Only the named columns of every row, in the order `list` gives. */
  listColumns(table: TableName, columns: readonly string[]): Promise<Row[]>;
  /** Each value held in the column, with `count` the number of rows holding it; no order. */
  countBy(table: TableName, column: string): Promise<Row[]>;
  /**
   * Only the named columns of the rows whose `column`, as a number (none or
   * not a number: 0), is at or below `boundColumn`'s, in the order `list` gives.
   */
  listAtOrBelow(table: TableName, columns: readonly string[], column: string, boundColumn: string): Promise<Row[]>;
  /**
   * Only the named columns of the rows whose `column`, as a number (none or
   * not a number: 0), is at or below `bound`, in the order `list` gives.
   */
  /**
   * The `limit` rows whose column, read as text (none: ""), is greatest,
   * greatest first; rows of equal text keep the order `list` gives.
   */
  latestBy(table: TableName, column: string, limit: number): Promise<Row[]>;
  /** The `limit` rows of highest id, whole, lowest id first. */
  listNewest(table: TableName, limit: number): Promise<Row[]>;
  /**
   * Only the named columns of the rows the filter keeps, in the order `list`
   * gives, each with the named fields of the objects in its JSON array
   * `linesColumn` (see `LinesRead`); with `limit`, the rows whose lines
   * pass it come marked `oversized`, their lines left unread.
   */
  listLines(
    table: TableName,
    columns: readonly string[],
    linesColumn: string,
    fields: readonly string[],
    filter?: LinesFilter,
    limit?: LinesLimit,
  ): Promise<Row[]>;
  /**
   * For each of the values held in `groupColumn` (compared as `listWhere`
   * compares), the one row whose `column`, read as text, is greatest, the
   * first in `list` order on a tie; ordered by id.
   */
  latestPerGroup(table: TableName, groupColumn: string, column: string, groups: readonly unknown[]): Promise<Row[]>;
  create(table: TableName, row: Row): Promise<Row>;
  update(table: TableName, id: Id, fields: Row): Promise<Row>;
  remove(table: TableName, id: Id): Promise<void>;
  seed(table: TableName, rows: Row[]): Promise<void>;
}

/**
 * The rows a read of lines keeps: those whose column, as a number (none or
 * not a number: 0), is at or below `atMost`; or those whose column, as text
 * in lower case (none: ""), is not `except` (itself in lower case).
 */
export type LinesFilter = { column: string; atMost: number } | { column: string; except: string };

/**
 * A row read with its lines: `lines` holds, for each object of the stored
 * JSON array in order, the named fields (a missing one as null); the other
 * elements are left out. A stored value that is not such an array, or that
 * could not be narrowed exactly, comes as stored under its own column
 * instead, without `lines`.
 */
export type LinesRead<F extends string> = { lines?: Array<Record<F, unknown>>; oversized?: true };

/**
 * Sizes past which a row's lines are not read at all: its stored text longer
 * than `stored` bytes (UTF-8), or the named fields of its lines longer than
 * `read` bytes as JSON. Such a row comes with `oversized: true`, without
 * `lines` and without its stored text.
 */
export interface LinesLimit {
  stored: number;
  read: number;
}

/** A connection to the shop database: statements run in the order they are sent. */
export interface SqlConn {
  select<T = Row>(query: string, values?: readonly unknown[]): Promise<T[]>;
  execute(query: string, values?: readonly unknown[]): Promise<{ rowsAffected: number; lastInsertId: number }>;
}
