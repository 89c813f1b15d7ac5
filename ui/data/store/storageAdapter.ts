import { cascadeRemove } from './cascade';
import { keptByLinesFilter, utf8Length } from './lines';
import type { Adapter, Id, LinesFilter, LinesLimit, Row } from './types';

export const ENTITY_KEY_PREFIX = '__vorn_entity_';
export const SEEDED_KEY = '__vorn_seeded_entities';

/** The part of the browser's storage that the adapter uses. */
export interface StorageLike {
  readonly length: number;
  key(index: number): string | null;
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function readArray(storage: () => StorageLike, key: string): unknown[] {
  try {
    const parsed: unknown = JSON.parse(storage().getItem(key) ?? '[]');
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

function asNumber(value: unknown): number {
  const n = Number(value);
  return Number.isNaN(n) ? 0 : n;
}

/** Rounds to 6 decimals, halves away from zero, as the database's ROUND(x, 6) does. */
function roundTo6(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) >= 1e15) return value;
  const rounded = Number(value.toFixed(6));
  return rounded === 0 ? 0 : rounded;
}

/** A value as text, the way the database casts it: none is "". */
function asText(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/**
 * A test for stored values equal to one of the values, as the database
 * compares: a number against a number-like text counts as that number; null
 * matches nothing. None when no value can match.
 */
function valueMatcher(values: readonly unknown[]): ((stored: unknown) => boolean) | undefined {
  const matchers = values
    .filter((v): v is string | number => typeof v === 'string' || typeof v === 'number')
    .map((value) => {
      const wanted = Number(value);
      const numeric = typeof value === 'number' || (value.trim() !== '' && !Number.isNaN(wanted));
      return (stored: unknown) =>
        stored === value ||
        (numeric &&
          (typeof stored === 'number' || (typeof stored === 'string' && stored.trim() !== '')) &&
          Number(stored) === wanted);
    });
  if (matchers.length === 0) return undefined;
  return (stored) => matchers.some((matches) => matches(stored));
}

/** The rows by id, stored order kept among equal ids. */
function byId(rows: Row[]): Row[] {
  return rows
    .map((r, i) => ({ r, i }))
    .sort((a, b) => asNumber(a.r.id) - asNumber(b.r.id) || a.i - b.i)
    .map((x) => x.r);
}

/** The row operations over one storage; a failing write (a full storage) propagates. */
export function storageRowOps(storage: () => StorageLike) {
  const read = (table: string): Row[] => readArray(storage, ENTITY_KEY_PREFIX + table) as Row[];
  const write = (table: string, rows: Row[]): void => {
    storage().setItem(ENTITY_KEY_PREFIX + table, JSON.stringify(rows));
  };
  const nextId = (rows: Row[]): number => rows.reduce((max, r) => Math.max(max, asNumber(r?.id)), 0) + 1;

  const ops = {
    list: async (table: string): Promise<Row[]> => read(table),

    /**
     * The rows whose column holds one of the values, by id, compared as the
     * database compares: a number against a number-like text counts as that
     * number; null matches nothing.
     */
    async listWhere(table: string, column: string, values: readonly unknown[]): Promise<Row[]> {
      const matches = valueMatcher(values);
      if (!matches) return [];
      return byId(read(table).filter((r) => r !== null && typeof r === 'object' && matches(r[column])));
    },

    /** Every row with only the columns named, ordered by id as the database orders them (a missing column: null). */
    async listColumns(table: string, columns: readonly string[]): Promise<Row[]> {
      if (columns.length === 0) throw new Error(`no column named to list from ${table}`);
      return read(table)
        .filter((r) => r !== null && typeof r === 'object')
        .map((r, i) => ({ r, i }))
        .sort((a, b) => asNumber(a.r.id) - asNumber(b.r.id) || a.i - b.i)
        .map(({ r }) => {
          const picked: Row = {};
          for (const c of columns) picked[c] = r[c] === undefined ? null : r[c];
          return picked;
        });
    },

    async countBy(table: string, column: string): Promise<Row[]> {
      const counts = new Map<unknown, number>();
      for (const r of read(table)) {
        if (r === null || typeof r !== 'object') continue;
        const value = r[column] === undefined ? null : r[column];
        counts.set(value, (counts.get(value) ?? 0) + 1);
      }
      return [...counts].map(([value, count]) => ({ [column]: value, count }));
    },

    async listAtOrBelow(
      table: string,
      columns: readonly string[],
      column: string,
      boundColumn: string,
    ): Promise<Row[]> {
      if (columns.length === 0) throw new Error(`no column named to list from ${table}`);
      return read(table)
        .filter((r) => r !== null && typeof r === 'object' && asNumber(r[column]) <= asNumber(r[boundColumn]))
        .map((r) => {
          const picked: Row = {};
          for (const c of columns) if (c in r) picked[c] = r[c];
          return picked;
        });
    },

    /** The stored lines as they are, the page reads them itself; lines past the limit are not given. */
    async listLines(
      table: string,
      columns: readonly string[],
      linesColumn: string,
      fields: readonly string[],
      filter?: LinesFilter,
      limit?: LinesLimit,
    ): Promise<Row[]> {
      if (fields.length === 0) throw new Error(`no field named to read from ${linesColumn}`);
      if (filter && 'atMost' in filter && !Number.isFinite(filter.atMost))
        throw new Error(`no bound to list ${table} by`);
      if (limit && !(limit.stored >= 0 && limit.read >= 0)) throw new Error(`no limit to read ${linesColumn} by`);
      const keeps = keptByLinesFilter(filter);
      return byId(
        read(table).filter((r) => r !== null && typeof r === 'object' && (!filter || keeps(r[filter.column]))),
      ).map((r) => {
        const picked: Row = {};
        for (const c of columns) picked[c] = r[c] === undefined ? null : r[c];
        const stored = r[linesColumn] === undefined ? null : r[linesColumn];
        if (limit && typeof stored === 'string' && utf8Length(stored) > limit.stored) picked.oversized = true;
        else picked[linesColumn] = stored;
        return picked;
      });
    },

    async latestBy(table: string, column: string, limit: number): Promise<Row[]> {
      if (!(limit > 0)) return [];
      const rows = read(table).filter((r) => r !== null && typeof r === 'object');
      // Array sort is stable: rows of equal text keep their stored order.
      return rows
        .map((r) => ({ r, text: asText(r[column]) }))
        .sort((a, b) => (a.text < b.text ? 1 : a.text > b.text ? -1 : 0))
        .slice(0, Math.floor(limit))
        .map((x) => x.r);
    },

    async listNewest(table: string, limit: number): Promise<Row[]> {
      if (!(limit > 0)) return [];
      return byId(read(table).filter((r) => r !== null && typeof r === 'object')).slice(-Math.floor(limit));
    },

    async latestPerGroup(
      table: string,
      groupColumn: string,
      column: string,
      groups: readonly unknown[],
    ): Promise<Row[]> {
      const matches = valueMatcher(groups);
      if (!matches) return [];
      const best = new Map<string, Row>();
      for (const r of read(table)) {
        if (r === null || typeof r !== 'object' || !matches(r[groupColumn])) continue;
        const group = r[groupColumn];
        // A number-like value groups as its number (5 and "5" together), any other text as itself.
        const asNum = typeof group === 'number' || String(group).trim() !== '' ? Number(group) : Number.NaN;
        const key = Number.isNaN(asNum) ? `text:${String(group)}` : `number:${asNum}`;
        const current = best.get(key);
        if (!current || asText(r[column]) > asText(current[column])) best.set(key, r);
      }
      return byId([...best.values()]);
    },

    async create(table: string, row: Row): Promise<Row> {
      const rows = read(table);
      const id = row.id !== undefined && row.id !== null ? row.id : nextId(rows);
      const stored = { ...row, id };
      rows.push(stored);
      write(table, rows);
      return JSON.parse(JSON.stringify(stored)) as Row;
    },

    async update(table: string, id: Id, fields: Row): Promise<Row> {
      const rows = read(table);
      const index = rows.findIndex((r) => Number(r?.id) === Number(id));
      if (index < 0) throw new Error(`Row not found: ${table} id=${id}`);
      const updated = { ...rows[index], ...fields, id };
      rows[index] = updated;
      write(table, rows);
      return JSON.parse(JSON.stringify(updated)) as Row;
    },

    /** The same arithmetic as the SQL adapter's: stored value (not a number: 0) + delta, to 6 decimals. */
    async adjustNumber(table: string, id: Id, column: string, delta: number, atLeastZero: boolean): Promise<boolean> {
      if (id === null || id === undefined || id === '') return false;
      const rows = read(table);
      const index = rows.findIndex((r) => Number(r?.id) === Number(id));
      if (index < 0) return false;
      let value = roundTo6(asNumber(rows[index][column]) + delta);
      if (atLeastZero) value = Math.max(0, value);
      rows[index] = { ...rows[index], [column]: value };
      write(table, rows);
      return true;
    },

    /** `adjustNumber` for each change in turn. */
    async adjustNumbers(
      table: string,
      column: string,
      changes: readonly { id: Id; delta: number }[],
      atLeastZero: boolean,
    ): Promise<boolean[]> {
      const found: boolean[] = [];
      for (const c of changes) found.push(await ops.adjustNumber(table, c.id, column, c.delta, atLeastZero));
      return found;
    },

    /** Appends each row with a new id, in order. */
    async createMany(table: string, rows: readonly Row[]): Promise<void> {
      for (const row of rows) await ops.create(table, row);
    },

    remove: (table: string, id: Id) =>
      cascadeRemove(
        {
          readLinked: async (t) => read(t),
          removeRow: async (t, rowId) => {
            write(
              t,
              read(t).filter((r) => Number(r?.id) !== Number(rowId)),
            );
          },
        },
        table,
        id,
      ),

    async seed(table: string, rows: Row[]): Promise<void> {
      const seeded = readArray(storage, SEEDED_KEY);
      if (seeded.includes(table)) return;
      if (read(table).length === 0) write(table, rows);
      storage().setItem(SEEDED_KEY, JSON.stringify([...seeded, table]));
    },

    /** Appends the row exactly as given, id included. */
    async insertRow(table: string, row: Row): Promise<void> {
      const rows = read(table);
      rows.push({ ...row });
      write(table, rows);
    },

    /** Appends the rows exactly as given, ids included, in one write. */
    async insertRows(table: string, rows: readonly Row[]): Promise<void> {
      if (rows.length === 0) return;
      const stored = read(table);
      for (const row of rows) stored.push({ ...row });
      write(table, stored);
    },

    isEmpty: async (table: string): Promise<boolean> => read(table).length === 0,
  };
  return ops;
}

function pageStorage(): StorageLike {
  return window.localStorage;
}

const pageOps = storageRowOps(pageStorage);

/** The browser adapter: each table a JSON array under "__vorn_entity_<table>" in local storage. */
export const storageAdapter: Adapter = {
  list: pageOps.list,
  listWhere: pageOps.listWhere,
  listColumns: pageOps.listColumns,
  countBy: pageOps.countBy,
  listAtOrBelow: pageOps.listAtOrBelow,
  listLines: pageOps.listLines,
  latestBy: pageOps.latestBy,
  listNewest: pageOps.listNewest,
  latestPerGroup: pageOps.latestPerGroup,
  create: pageOps.create,
  update: pageOps.update,
  remove: async (table, id) => {
    await pageOps.remove(table, id);
  },
  seed: pageOps.seed,
};
