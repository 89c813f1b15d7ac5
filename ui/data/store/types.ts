export type Row = Record<string, unknown>;
export type Id = number | string;

/** The five row operations that both storage adapters offer. */
export interface Adapter {
  list(table: string): Promise<Row[]>;
  create(table: string, row: Row): Promise<Row>;
  update(table: string, id: Id, fields: Row): Promise<Row>;
  remove(table: string, id: Id): Promise<void>;
  seed(table: string, rows: Row[]): Promise<void>;
}

/** A connection to the shop database: statements run in the order they are sent. */
export interface SqlConn {
  select<T = Row>(query: string, values?: readonly unknown[]): Promise<T[]>;
  execute(query: string, values?: readonly unknown[]): Promise<{ rowsAffected: number; lastInsertId: number }>;
}
