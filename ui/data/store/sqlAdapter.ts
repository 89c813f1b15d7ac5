import { cascadeRemove } from './cascade';
import { getDatabase } from './database';
import { insertRow, inTransaction, isTableEmptyOn, quoteIdent } from './sql';
import type { Adapter, Id, Row, SqlConn } from './types';

export interface SqlRowOps {
  list(table: string): Promise<Row[]>;
  listWhere(table: string, column: string, values: readonly unknown[]): Promise<Row[]>;
  listColumns(table: string, columns: readonly string[]): Promise<Row[]>;
  create(table: string, row: Row): Promise<Row>;
  update(table: string, id: Id, fields: Row): Promise<Row>;
  remove(table: string, id: Id): Promise<{ removedTables: Record<string, number> }>;
  adjustNumber(table: string, id: Id, column: string, delta: number, atLeastZero: boolean): Promise<boolean>;
}

function withoutId(row: Row): Row {
  const { id: _ignored, ...rest } = row ?? {};
  return rest;
}

/** The row operations on one connection; they open no transaction of their own. */
export function sqlRowOps(conn: SqlConn): SqlRowOps {
  const readOne = async (table: string, id: Id): Promise<Row | undefined> =>
    (await conn.select(`SELECT * FROM ${quoteIdent(table)} WHERE id = $1`, [id]))[0];

  return {
    list: (table) => conn.select(`SELECT * FROM ${quoteIdent(table)} ORDER BY id`),

    async listWhere(table, column, values) {
      if (values.length === 0) return [];
      const marks = values.map((_, i) => `$${i + 1}`).join(', ');
      return conn.select(`SELECT * FROM ${quoteIdent(table)} WHERE ${quoteIdent(column)} IN (${marks}) ORDER BY id`, [
        ...values,
      ]);
    },

    async listColumns(table, columns) {
      if (columns.length === 0) throw new Error(`no column named to read from ${table}`);
      return conn.select(`SELECT ${columns.map(quoteIdent).join(', ')} FROM ${quoteIdent(table)} ORDER BY id`);
    },

    async create(table, row) {
      const fields = withoutId(row);
      const newId = await insertRow(conn, table, fields);
      return (await readOne(table, newId)) ?? { ...fields, id: newId };
    },

    async update(table, id, fields) {
      const changes = withoutId(fields);
      const columns = Object.keys(changes);
      if (columns.length > 0) {
        const sets = columns.map((c, i) => `${quoteIdent(c)} = $${i + 1}`).join(', ');
        const values = columns.map((c) => (changes[c] === undefined ? null : changes[c]));
        await conn.execute(`UPDATE ${quoteIdent(table)} SET ${sets} WHERE id = $${columns.length + 1}`, [
          ...values,
          id,
        ]);
      }
      return (await readOne(table, id)) ?? { id };
    },

    async adjustNumber(table, id, column, delta, atLeastZero) {
      if (id === null || id === undefined || id === '') return false;
      // One statement, so the value it starts from is the one stored at that
      // moment; ROUND keeps repeated fractions (ten restocks of 0.1) exact.
      const c = quoteIdent(column);
      const sum = `ROUND(COALESCE(${c}, 0) + $1, 6)`;
      const result = await conn.execute(
        `UPDATE ${quoteIdent(table)} SET ${c} = ${atLeastZero ? `MAX(0, ${sum})` : sum} WHERE id = $2`,
        [delta, id],
      );
      return Number(result.rowsAffected) > 0;
    },

    remove: (table, id) =>
      cascadeRemove(
        {
          read: (t) => conn.select(`SELECT * FROM ${quoteIdent(t)}`),
          removeRow: async (t, rowId) => {
            await conn.execute(`DELETE FROM ${quoteIdent(t)} WHERE id = $1`, [rowId]);
          },
        },
        table,
        id,
      ),
  };
}

/** Inserts the rows, ids included, in one transaction when the table is empty. */
export async function sqlSeed(conn: SqlConn, table: string, rows: Row[]): Promise<void> {
  if (!Array.isArray(rows) || rows.length === 0) return;
  if (!(await isTableEmptyOn(conn, table))) return;
  await inTransaction(conn, async () => {
    for (const row of rows) await insertRow(conn, table, row);
  });
}

/** The desktop adapter: every operation on the page's single database handle. */
export const sqlAdapter: Adapter = {
  list: async (table) => sqlRowOps(await getDatabase()).list(table),
  listWhere: async (table, column, values) => sqlRowOps(await getDatabase()).listWhere(table, column, values),
  listColumns: async (table, columns) => sqlRowOps(await getDatabase()).listColumns(table, columns),
  create: async (table, row) => sqlRowOps(await getDatabase()).create(table, row),
  update: async (table, id, fields) => sqlRowOps(await getDatabase()).update(table, id, fields),
  remove: async (table, id) => {
    await sqlRowOps(await getDatabase()).remove(table, id);
  },
  seed: async (table, rows) => sqlSeed(await getDatabase(), table, rows),
};
