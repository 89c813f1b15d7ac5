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

/**
 * Values bound at most this many to one statement of `insertRows`, below
 * the database's bound of 32,766 to a statement. Its placeholders are bare
 * `?`, taken in order: a numbered one (`$n`) is looked up among all the
 * statement's others when it is read and again when it is bound, a cost
 * that grows with the square of the values (5,000 to a statement took 26 s
 * for a shop's backup).
 */
export const VALUES_PER_INSERT = 10000;
/** Statements of `insertRows` sent before the oldest one's answer is awaited. */
const INSERTS_IN_FLIGHT = 4;

/**
 * `insertRow` of each row, in order, without reading any back: consecutive
 * rows of the same keys in the same order go in one INSERT of many rows
 * (a statement is kept whole or not at all). A few statements are sent
 * before the first answer is awaited; the first failure is the one raised,
 * once every statement sent has answered.
 */
export async function insertRows(conn: SqlConn, table: string, rows: readonly Row[]): Promise<void> {
  const sent: Promise<unknown>[] = [];
  let failure: { error: unknown } | undefined;
  const send = async (statement: Promise<unknown>) => {
    sent.push(statement.catch((error: unknown) => (failure ??= { error })));
    if (sent.length >= INSERTS_IN_FLIGHT) await sent.shift();
  };
  let start = 0;
  while (start < rows.length && !failure) {
    const columns = Object.keys(rows[start]);
    if (columns.length === 0) {
      // No column to name: the single-row form, with the database's own error.
      await send(insertRow(conn, table, rows[start]));
      start += 1;
      continue;
    }
    const perStatement = Math.max(1, Math.floor(VALUES_PER_INSERT / columns.length));
    let end = start + 1;
    while (end < rows.length && end - start < perStatement && sameKeys(rows[end], columns)) end += 1;
    const values: unknown[] = [];
    const slots: string[] = [];
    const rowSlots = `(${columns.map(() => '?').join(', ')})`;
    for (let r = start; r < end; r++) {
      const row = rows[r];
      slots.push(rowSlots);
      for (const c of columns) values.push(row[c] === undefined ? null : row[c]);
    }
    const names = columns.map(quoteIdent).join(', ');
    await send(conn.execute(`INSERT INTO ${quoteIdent(table)} (${names}) VALUES ${slots.join(', ')}`, values));
    start = end;
  }
  await Promise.all(sent);
  if (failure) throw failure.error;
}

function sameKeys(row: Row, columns: readonly string[]): boolean {
  let i = 0;
  for (const key in row) {
    if (!Object.hasOwn(row, key)) continue;
    if (key !== columns[i]) return false;
    i += 1;
  }
  return i === columns.length;
}

/** True when the table holds no row; a missing table is an error. */
export async function isTableEmptyOn(conn: SqlConn, table: string): Promise<boolean> {
  const rows = await conn.select(`SELECT 1 FROM ${quoteIdent(table)} LIMIT 1`);
  return rows.length === 0;
}

/**
 * ROLLBACK on `conn`. A full disk or an I/O error may have ended the
 * transaction in the database already: nothing is then left to roll back,
 * and that is no failure. Any other failure of the ROLLBACK is raised.
 */
export async function rollBack(conn: Pick<SqlConn, 'execute'>): Promise<void> {
  try {
    await conn.execute('ROLLBACK');
  } catch (err) {
    if (!String(err).includes('no transaction is active')) throw err;
  }
}

/**
 * BEGIN, `work`, COMMIT on `conn`; on any error ROLLBACK and rethrow (the
 * ROLLBACK's own error when it fails too, unless the database had ended the
 * transaction itself: the work's error then says why). The caller must
 * already hold the data lock; everything else uses `transaction`.
 */
export async function inTransaction<T>(conn: SqlConn, work: () => Promise<T>): Promise<T> {
  await conn.execute('BEGIN');
  try {
    const result = await work();
    await conn.execute('COMMIT');
    return result;
  } catch (err) {
    await rollBack(conn); // when this fails too, its error is the one raised
    throw err;
  }
}
