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
  /** Every row with only the columns named (a missing column read as null), ordered by id. */
  listColumns(table: TableName, columns: readonly string[]): Promise<Row[]>;
  create(table: TableName, row: Row): Promise<Row>;
  update(table: TableName, id: Id, fields: Row): Promise<Row>;
  remove(table: TableName, id: Id): Promise<void>;
  seed(table: TableName, rows: Row[]): Promise<void>;
}

/** A connection to the shop database: statements run in the order they are sent. */
export interface SqlConn {
  select<T = Row>(query: string, values?: readonly unknown[]): Promise<T[]>;
  execute(query: string, values?: readonly unknown[]): Promise<{ rowsAffected: number; lastInsertId: number }>;
}
