import type { Row, SqlConn } from './types';

/** A table or column name between double quotes, any inner double quote doubled. */
export function quoteIdent(name: string): string {
  return `"${String(name).replace(/"/g, '""')}"`;
}

/** Inserts the row with every one of its keys (its id included when given); the new row's id. */
export async function insertRow(conn: SqlConn, table: string, row: Row): Promise<number> {
  const columns = Object.keys(row);
  const names = columns.map(quoteIdent).join(', ');
  const slots = columns.map((_, i) => `$${i + 1}`).join(', ');
  const values = columns.map((c) => (row[c] === undefined ? null : row[c]));
  const result = await conn.execute(`INSERT INTO ${quoteIdent(table)} (${names}) VALUES (${slots})`, values);
  return Number(result.lastInsertId ?? 0) || 0;
}

/** True when the table holds no row; a missing table is an error. */
export async function isTableEmptyOn(conn: SqlConn, table: string): Promise<boolean> {
  const rows = await conn.select(`SELECT 1 FROM ${quoteIdent(table)} LIMIT 1`);
  return rows.length === 0;
}

/**
 * BEGIN, `work`, COMMIT on `conn`; on any error ROLLBACK and rethrow (the
 * ROLLBACK's own error when it fails too). The caller must already hold the
 * data lock; everything else uses `transaction`.
 */
export async function inTransaction<T>(conn: SqlConn, work: () => Promise<T>): Promise<T> {
  await conn.execute('BEGIN');
  try {
    const result = await work();
    await conn.execute('COMMIT');
    return result;
  } catch (err) {
    await conn.execute('ROLLBACK'); // when this fails too, its error is the one raised
    throw err;
  }
}
