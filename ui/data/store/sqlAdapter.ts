import { cascadeRemove } from './cascade';
import { getDatabase } from './database';
import { keptByLinesFilter } from './lines';
import { insertRow, inTransaction, isTableEmptyOn, quoteIdent } from './sql';
import type { Adapter, Id, LinesFilter, LinesLimit, Row, SqlConn } from './types';

export interface SqlRowOps {
  list(table: string): Promise<Row[]>;
  listWhere(table: string, column: string, values: readonly unknown[]): Promise<Row[]>;
  listColumns(table: string, columns: readonly string[]): Promise<Row[]>;
  countBy(table: string, column: string): Promise<Row[]>;
  listAtOrBelow(table: string, columns: readonly string[], column: string, boundColumn: string): Promise<Row[]>;
  latestBy(table: string, column: string, limit: number): Promise<Row[]>;
  listNewest(table: string, limit: number): Promise<Row[]>;
  listLines(
    table: string,
    columns: readonly string[],
    linesColumn: string,
    fields: readonly string[],
    filter?: LinesFilter,
    limit?: LinesLimit,
  ): Promise<Row[]>;
  latestPerGroup(table: string, groupColumn: string, column: string, groups: readonly unknown[]): Promise<Row[]>;
  create(table: string, row: Row): Promise<Row>;
  update(table: string, id: Id, fields: Row): Promise<Row>;
  remove(table: string, id: Id): Promise<{ removedTables: Record<string, number> }>;
  adjustNumber(table: string, id: Id, column: string, delta: number, atLeastZero: boolean): Promise<boolean>;
  adjustNumbers(
    table: string,
    column: string,
    changes: readonly { id: Id; delta: number }[],
    atLeastZero: boolean,
  ): Promise<boolean[]>;
  createMany(table: string, rows: readonly Row[]): Promise<void>;
}

/** Values bound at most this many to a statement, well under SQLite's limit on parameters. */
const GROUPS_PER_STATEMENT = 5000;
/** Rows changed at most this many by one statement. */
const ROWS_PER_STATEMENT = 500;

/** True when every id is a number-like value and no two are the same number. */
function distinctIds(ids: readonly Id[]): boolean {
  const seen = new Set<number>();
  for (const id of ids) {
    if (id === null || id === undefined || id === '') return false;
    const n = Number(id);
    if (!Number.isFinite(n) || seen.has(n)) return false;
    seen.add(n);
  }
  return true;
}

/** A stored value as a number; none or not a number counts 0. */
function asNumber(value: unknown): number {
  const n = Number(value);
  return Number.isNaN(n) ? 0 : n;
}

function withoutId(row: Row): Row {
  const { id: _ignored, ...rest } = row ?? {};
  return rest;
}

/** The row operations on one connection; they open no transaction of their own. */
export function sqlRowOps(conn: SqlConn): SqlRowOps {
  const readOne = async (table: string, id: Id): Promise<Row | undefined> =>
    (await conn.select(`SELECT * FROM ${quoteIdent(table)} WHERE id = $1`, [id]))[0];

  const ops: SqlRowOps = {
    list: (table) => conn.select(`SELECT * FROM ${quoteIdent(table)} ORDER BY id`),

    async listWhere(table, column, values) {
      if (values.length === 0) return [];
      // A statement takes a bounded number of values: many values are read in
      // chunks, each row once, by id.
      const rows: Row[] = [];
      for (let start = 0; start < values.length; start += GROUPS_PER_STATEMENT) {
        const chunk = values.slice(start, start + GROUPS_PER_STATEMENT);
        const marks = chunk.map((_, i) => `$${i + 1}`).join(', ');
        rows.push(
          ...(await conn.select(
            `SELECT * FROM ${quoteIdent(table)} WHERE ${quoteIdent(column)} IN (${marks}) ORDER BY id`,
            chunk,
          )),
        );
      }
      if (values.length <= GROUPS_PER_STATEMENT) return rows;
      const byId = new Map(rows.map((r) => [Number(r.id), r]));
      return [...byId.values()].sort((a, b) => Number(a.id) - Number(b.id));
    },

    async listColumns(table, columns) {
      if (columns.length === 0) throw new Error(`no column named to list from ${table}`);
      return conn.select(`SELECT ${columns.map(quoteIdent).join(', ')} FROM ${quoteIdent(table)} ORDER BY id`);
    },

    countBy: (table, column) =>
      conn.select(
        `SELECT ${quoteIdent(column)}, COUNT(*) AS "count" FROM ${quoteIdent(table)} GROUP BY ${quoteIdent(column)}`,
      ),

    async listAtOrBelow(table, columns, column, boundColumn) {
      if (columns.length === 0) throw new Error(`no column named to list from ${table}`);
      const [c, b] = [quoteIdent(column), quoteIdent(boundColumn)];
      const plain = (x: string) => `typeof(${x}) IN ('integer', 'real', 'null')`;
      // The database leaves out only rows of plain numbers above their bound;
      // the rest (texts among them) are read as numbers the page's way.
      const rows = await conn.select(
        `SELECT ${columns.map(quoteIdent).join(', ')}, ${c} AS "__value", ${b} AS "__bound" ` +
          `FROM ${quoteIdent(table)} WHERE NOT (${plain(c)} AND ${plain(b)} AND COALESCE(${c}, 0) > COALESCE(${b}, 0)) ` +
          `ORDER BY id`,
      );
      return rows
        .filter((r) => asNumber(r.__value) <= asNumber(r.__bound))
        .map((r) => {
          const picked: Row = {};
          for (const col of columns) picked[col] = r[col];
          return picked;
        });
    },

    async latestBy(table, column, limit) {
      if (!(limit > 0)) return [];
      // The text as the page compares it: NULL reads as "", a number as its digits.
      const text = `COALESCE(CAST(${quoteIdent(column)} AS TEXT), '')`;
      return conn.select(`SELECT * FROM ${quoteIdent(table)} ORDER BY ${text} DESC, id LIMIT $1`, [Math.floor(limit)]);
    },

    async listNewest(table, limit) {
      if (!(limit > 0)) return [];
      const rows = await conn.select(`SELECT * FROM ${quoteIdent(table)} ORDER BY id DESC LIMIT $1`, [
        Math.floor(limit),
      ]);
      return rows.reverse();
    },

    async listLines(table, columns, linesColumn, fields, filter, limit) {
      if (fields.length === 0) throw new Error(`no field named to read from ${linesColumn}`);
      if (filter && 'atMost' in filter && !Number.isFinite(filter.atMost))
        throw new Error(`no bound to list ${table} by`);
      if (limit && !(limit.stored >= 0 && limit.read >= 0)) throw new Error(`no limit to read ${linesColumn} by`);
      const values: unknown[] = [];
      const bind = (value: unknown) => {
        values.push(value);
        return `$${values.length}`;
      };
      const stored = `t.${quoteIdent(linesColumn)}`;
      // Stored lines past the limit are neither narrowed nor sent: their size
      // is their length in bytes, which the database knows without parsing.
      const small = limit ? `COALESCE(length(CAST(${stored} AS BLOB)), 0) <= ${bind(limit.stored)}` : '1';
      // The host's json_fields reads the named members of the array's
      // objects as the page would from the whole text, numbers and strings
      // as written, and gives none where the text is not such an array of
      // strict JSON: those rows come with their text as stored.
      const narrowed = `json_fields(${stored}, ${fields.map(bind).join(', ')})`;
      // Narrowed lines past the limit (a stored array of many empty objects
      // grows as its fields are named) are not sent either.
      const sent = limit ? `"__small" AND COALESCE(length("__lines"), 0) <= ${bind(limit.read)}` : '1';
      let where = '';
      let kept = '';
      if (filter) {
        const c = `t.${quoteIdent(filter.column)}`;
        kept = `, ${c} AS "__value"`;
        // The database leaves out only rows the filter surely drops; the
        // page judges the rest its own way.
        where =
          'atMost' in filter
            ? `WHERE NOT (typeof(${c}) IN ('integer', 'real') AND ${c} > ${bind(filter.atMost)}) `
            : `WHERE NOT (typeof(${c}) = 'text' AND ${c} = ${bind(filter.except.toLowerCase())} COLLATE NOCASE) `;
      }
      const picked = columns.map((c) => `t.${quoteIdent(c)} AS ${quoteIdent(c)}`);
      // Materialized, so that each row's lines are narrowed once.
      const rows = await conn.select(
        `WITH r AS MATERIALIZED (SELECT ${['t.id AS "__id"', ...picked].join(', ')}${kept}, ${small} AS "__small", ` +
          `CASE WHEN ${small} THEN ${stored} END AS "__stored", ` +
          `CASE WHEN ${small} THEN ${narrowed} END AS "__lines" FROM ${quoteIdent(table)} t ${where}), ` +
          `s AS (SELECT *, ${sent} AS "__sent" FROM r) ` +
          `SELECT ${[...columns.map(quoteIdent), ...(filter ? ['"__value"'] : []), '"__sent"'].join(', ')}, ` +
          `CASE WHEN "__sent" THEN "__lines" END AS "__lines", ` +
          `CASE WHEN "__sent" AND "__lines" IS NULL THEN "__stored" END AS "__stored" FROM s ORDER BY "__id"`,
        values,
      );
      const keeps = keptByLinesFilter(filter);
      return rows
        .filter((r) => keeps(r.__value))
        .map((r) => {
          const row: Row = {};
          for (const c of columns) row[c] = r[c];
          if (!r.__sent) {
            row.oversized = true;
          } else if (typeof r.__lines === 'string') {
            row.lines = (JSON.parse(r.__lines) as unknown[][]).map((tuple) => {
              const line: Row = {};
              fields.forEach((f, i) => {
                line[f] = tuple[i];
              });
              return line;
            });
          } else {
            row[linesColumn] = r.__stored;
          }
          return row;
        });
    },

    async latestPerGroup(table, groupColumn, column, groups) {
      const t = quoteIdent(table);
      const g = quoteIdent(groupColumn);
      const text = `COALESCE(CAST(${quoteIdent(column)} AS TEXT), '')`;
      const rows: Row[] = [];
      for (let start = 0; start < groups.length; start += GROUPS_PER_STATEMENT) {
        const chunk = groups.slice(start, start + GROUPS_PER_STATEMENT);
        const marks = chunk.map((_, i) => `$${i + 1}`).join(', ');
        rows.push(
          ...(await conn.select(
            `SELECT * FROM ${t} WHERE id IN (SELECT id FROM (SELECT id, ROW_NUMBER() OVER ` +
              `(PARTITION BY ${g} ORDER BY ${text} DESC, id) AS pick FROM ${t} WHERE ${g} IN (${marks})) ` +
              `WHERE pick = 1) ORDER BY id`,
            chunk,
          )),
        );
      }
      if (groups.length <= GROUPS_PER_STATEMENT) return rows;
      // A value repeated in two chunks finds its row twice: each row once, by id.
      const byId = new Map(rows.map((r) => [Number(r.id), r]));
      return [...byId.values()].sort((a, b) => Number(a.id) - Number(b.id));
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

    async adjustNumbers(table, column, changes, atLeastZero) {
      if (changes.length === 0) return [];
      const found: boolean[] = [];
      if (!distinctIds(changes.map((c) => c.id))) {
        // The same row twice: each change in turn, on the value the one before left.
        for (const c of changes) found.push(await ops.adjustNumber(table, c.id, column, c.delta, atLeastZero));
        return found;
      }
      for (let start = 0; start < changes.length; start += ROWS_PER_STATEMENT) {
        const chunk = changes.slice(start, start + ROWS_PER_STATEMENT);
        // Each row gets its own change, with the arithmetic of `adjustNumber`.
        const c = quoteIdent(column);
        const cases = chunk.map((_, i) => `WHEN $${2 * i + 1} THEN $${2 * i + 2}`).join(' ');
        const sum = `ROUND(COALESCE(${c}, 0) + (CASE id ${cases} END), 6)`;
        const ids = chunk.map((_, i) => `$${2 * i + 1}`).join(', ');
        const changed = await conn.select<{ id: unknown }>(
          `UPDATE ${quoteIdent(table)} SET ${c} = ${atLeastZero ? `MAX(0, ${sum})` : sum} WHERE id IN (${ids}) RETURNING id`,
          chunk.flatMap((ch) => [ch.id, ch.delta]),
        );
        const hit = new Set(changed.map((r) => Number(r.id)));
        for (const ch of chunk) found.push(hit.has(Number(ch.id)));
      }
      return found;
    },

    async createMany(table, rows) {
      // Rows of the same columns go in one INSERT of many rows, none read
      // back. A statement that fails at any of its rows leaves none of them:
      // the database undoes the whole statement.
      let start = 0;
      while (start < rows.length) {
        const columns = Object.keys(withoutId(rows[start]));
        const key = columns.join('\u0000');
        const perStatement = Math.max(1, Math.floor(GROUPS_PER_STATEMENT / Math.max(1, columns.length)));
        let end = start + 1;
        while (
          end < rows.length &&
          end - start < perStatement &&
          Object.keys(withoutId(rows[end])).join('\u0000') === key
        )
          end += 1;
        const chunk = rows.slice(start, end).map(withoutId);
        if (columns.length === 0) {
          for (const _ of chunk) await insertRow(conn, table, {});
        } else {
          const slots = chunk
            .map((_, r) => `(${columns.map((__, c) => `$${r * columns.length + c + 1}`).join(', ')})`)
            .join(', ');
          const values = chunk.flatMap((row) => columns.map((c) => (row[c] === undefined ? null : row[c])));
          await conn.execute(
            `INSERT INTO ${quoteIdent(table)} (${columns.map(quoteIdent).join(', ')}) VALUES ${slots}`,
            values,
          );
        }
        start = end;
      }
    },

    remove: (table, id) =>
      cascadeRemove(
        {
          readLinked: (t, column, parentId) => {
            // Only the dependants' rows: those holding the id as a number, and
            // the few whose value is no number (a text; NULL when the id reads
            // as 0), which the walk compares the page's way. Never the whole
            // table, whose rows may carry large frozen copies.
            const c = quoteIdent(column);
            const n = Number(parentId);
            const terms = [`${c} >= ''`];
            const values: unknown[] = [];
            if (Number.isFinite(n)) {
              terms.unshift(`${c} = $1`);
              values.push(n);
            }
            if (n === 0) terms.push(`${c} IS NULL`);
            return conn.select(`SELECT id, ${c} FROM ${quoteIdent(t)} WHERE ${terms.join(' OR ')} ORDER BY id`, values);
          },
          removeRow: async (t, rowId) => {
            await conn.execute(`DELETE FROM ${quoteIdent(t)} WHERE id = $1`, [rowId]);
          },
        },
        table,
        id,
      ),
  };
  return ops;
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
  countBy: async (table, column) => sqlRowOps(await getDatabase()).countBy(table, column),
  listAtOrBelow: async (table, columns, column, boundColumn) =>
    sqlRowOps(await getDatabase()).listAtOrBelow(table, columns, column, boundColumn),
  latestBy: async (table, column, limit) => sqlRowOps(await getDatabase()).latestBy(table, column, limit),
  listNewest: async (table, limit) => sqlRowOps(await getDatabase()).listNewest(table, limit),
  listLines: async (table, columns, linesColumn, fields, filter, limit) =>
    sqlRowOps(await getDatabase()).listLines(table, columns, linesColumn, fields, filter, limit),
  latestPerGroup: async (table, groupColumn, column, groups) =>
    sqlRowOps(await getDatabase()).latestPerGroup(table, groupColumn, column, groups),
  create: async (table, row) => sqlRowOps(await getDatabase()).create(table, row),
  update: async (table, id, fields) => sqlRowOps(await getDatabase()).update(table, id, fields),
  remove: async (table, id) => {
    await sqlRowOps(await getDatabase()).remove(table, id);
  },
  seed: async (table, rows) => sqlSeed(await getDatabase(), table, rows),
};
