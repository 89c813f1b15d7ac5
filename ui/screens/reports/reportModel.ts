import { toCents } from '../../data/rules/money';
import { lastDays, lastMonths, lastYears, periodKeys } from '../../data/rules/periods';
import {
  collectSaleLines,
  indexById,
  isMissingCost,
  oversizedDocuments,
  SALE_LINE_FIELDS,
  type SaleLine,
} from '../../data/rules/sales';
import { stockLevel } from '../../data/rules/stock';
import { toNumber } from '../../data/rules/numbers';
import type { LinesRead, RowOf } from '../../data/store/types';
import { percentDelta } from './reportFormat';

// Everything the Reports screen shows, computed from the rows loaded when it
// opened and the moment of display. Sums stay unrounded; "above 0" and
// "positive" are judged in cents so that float dust draws no bar or chip.

export type Product = RowOf<'inventory_items'>;
export type Supplier = RowOf<'suppliers'>;
export type Movement = RowOf<'stock_movements'>;
export type DeliveryNote = RowOf<'delivery_notes'>;
export type Invoice = RowOf<'invoices'>;

/**
 * The columns the report reads of each movement, note and invoice, and the
 * fields of the documents' lines: the screen reads no other.
 */
export const MOVEMENT_COLUMNS = ['item_id', 'quantity_change', 'date'] as const;
export const NOTE_COLUMNS = ['status', 'issue_date'] as const;
export const INVOICE_COLUMNS = ['status', 'issue_date', 'delivery_note_id'] as const;
export const LINE_FIELDS = SALE_LINE_FIELDS;
export type MovementRead = Pick<Movement, (typeof MOVEMENT_COLUMNS)[number]>;
/** A document as read: its lines as stored (`line_items`) or already narrowed to the fields summed (`lines`). */
type DocumentRead<Row extends { line_items?: unknown }> = Partial<Pick<Row, 'line_items'>> &
  LinesRead<(typeof LINE_FIELDS)[number]>;
export type NoteRead = Pick<DeliveryNote, (typeof NOTE_COLUMNS)[number]> & DocumentRead<DeliveryNote>;
export type InvoiceRead = Pick<Invoice, (typeof INVOICE_COLUMNS)[number]> & DocumentRead<Invoice>;

/** The five lists, in their reading order; the products are absent until read. */
export interface ReportLists {
  products?: readonly Product[];
  suppliers: readonly Supplier[];
  movements: readonly MovementRead[];
  notes: readonly NoteRead[];
  invoices: readonly InvoiceRead[];
}

/** Where the read of a list stands: a failed list is not an empty one. */
export type ListState = 'loading' | 'ready' | 'failed';
export type ListStates = Record<keyof ReportLists, ListState>;

/**
 * The state of what reads the named lists: failed when one of them could
 * not be read, loading while one is still on its way, else ready.
 */
export function stateOf(states: ListStates, names: readonly (keyof ReportLists)[]): ListState {
  if (names.some((n) => states[n] === 'failed')) return 'failed';
  return names.some((n) => states[n] === 'loading') ? 'loading' : 'ready';
}

/** The lists the earnings read: the products give the purchase prices and names of the lines sold. */
export const EARNINGS_LISTS = ['products', 'notes', 'invoices'] as const;

/** The counted documents left out of the earnings because their lines were too large to be read. */
export function leftOutDocuments(lists: Pick<ReportLists, 'notes' | 'invoices'>): number {
  return oversizedDocuments(lists.notes, lists.invoices);
}

export interface ProductReportRow {
  item: Product;
  supplier?: Supplier;
  stockValue: number;
  inQty: number;
  outQty: number;
  low: boolean;
}

export interface StockFigures {
  value: number;
  inQty: number;
  outQty: number;
  lowCount: number;
}

export interface Kpi {
  value: number;
  /** Percent change against the previous period; absent when that period made no positive margin. */
  delta?: number;
  series: number[];
}

/** A month as a year-month key; `year` and `monthIndex` are absent when the stored date was not one. */
export interface MonthRef {
  key: string;
  year?: number;
  monthIndex?: number;
}

export interface ChartBar extends MonthRef {
  margin: number;
  /** Percent of the plot's height; absent for a month without positive margin (a flat grey bar). */
  height?: number;
}

export interface MonthRow extends MonthRef {
  revenue: number;
  cost: number;
  margin: number;
  missing: number;
  /** margin ÷ revenue × 100, or 0 without revenue. */
  rate: number;
  current: boolean;
}

export interface TopProduct {
  articleId: number;
  /** The product's name, or "#" and the id when the product is gone. */
  name: string;
  quantity: number;
  margin: number;
  missing: number;
  perUnit: number;
  share: number;
  /** Bar width in percent. */
  width: number;
}

export interface SupplierGroup {
  supplier: Supplier;
  value: number;
  count: number;
  width: number;
}

export interface MovementMonth {
  key: string;
  in: number;
  out: number;
  inHeight: number;
  outHeight: number;
}

export interface ReportModel {
  /** Absent until the products are read. */
  stock?: StockFigures;
  rows: ProductReportRow[];
  suppliers: SupplierGroup[];
  movements: MovementMonth[];
  earnings: {
    today: Kpi;
    month: Kpi;
    year: Kpi;
    total: Kpi;
    previousYear: string;
    missingCount: number;
    chart: { top: number; bars: ChartBar[] };
    months: MonthRow[];
    top: TopProduct[];
    hasSales: boolean;
  };
}

const positive = (x: number) => toCents(x) > 0;

function monthRef(key: string): MonthRef {
  const m = /^(\d{4})-(\d{2})$/.exec(key);
  const monthIndex = m ? Number(m[2]) - 1 : -1;
  return m && monthIndex >= 0 && monthIndex < 12 ? { key, year: Number(m[1]), monthIndex } : { key };
}

/** A stored id as a number, or undefined when it names nothing. */
function idOf(value: unknown): number | undefined {
  if (value === null || value === undefined || value === '') return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

function productRows(lists: Pick<ReportLists, 'products' | 'suppliers' | 'movements'>): ProductReportRow[] {
  const suppliers = indexById(lists.suppliers);
  const moves = new Map<number, { in: number; out: number }>();
  for (const m of lists.movements) {
    const id = idOf(m?.item_id);
    if (id === undefined) continue;
    const change = toNumber(m.quantity_change);
    const sums = moves.get(id) ?? { in: 0, out: 0 };
    if (change >= 0) sums.in += change;
    else sums.out += -change;
    moves.set(id, sums);
  }
  return (lists.products ?? []).map((item) => {
    const id = idOf(item.id);
    const supplierId = idOf(item.supplier_id);
    const sums = (id !== undefined && moves.get(id)) || { in: 0, out: 0 };
    return {
      item,
      supplier: supplierId === undefined ? undefined : suppliers.get(supplierId),
      stockValue: toNumber(item.quantity) * toNumber(item.unit_price),
      inQty: sums.in,
      outQty: sums.out,
      low: stockLevel(item.quantity, item.reorder_level).low,
    };
  });
}

function supplierGroups(rows: readonly ProductReportRow[]): SupplierGroup[] {
  const groups = new Map<number, SupplierGroup>();
  for (const row of rows) {
    if (!row.supplier) continue;
    const id = Number(row.supplier.id);
    const group = groups.get(id) ?? { supplier: row.supplier, value: 0, count: 0, width: 0 };
    group.value += row.stockValue;
    group.count += 1;
    groups.set(id, group);
  }
  const sorted = [...groups.values()].sort((a, b) => b.value - a.value);
  const largest = sorted[0]?.value ?? 0;
  for (const g of sorted) g.width = positive(largest) ? Math.max(6, (g.value / largest) * 100) : 0;
  return sorted;
}

function movementMonths(movements: readonly MovementRead[]): MovementMonth[] {
  const months = new Map<string, { in: number; out: number }>();
  for (const m of movements) {
    const date = typeof m?.date === 'string' ? m.date : '';
    if (date === '') continue;
    const key = date.slice(0, 7);
    const change = toNumber(m.quantity_change);
    const sums = months.get(key) ?? { in: 0, out: 0 };
    if (change >= 0) sums.in += change;
    else sums.out += -change;
    months.set(key, sums);
  }
  const shown = [...months.keys()]
    .sort()
    .slice(-12)
    .map((key) => ({ key, ...months.get(key)! }));
  const scale = Math.max(1, ...shown.map((m) => Math.max(m.in, m.out)));
  return shown.map((m) => ({
    ...m,
    inHeight: Math.max(4, (m.in / scale) * 100),
    outHeight: Math.max(4, (m.out / scale) * 100),
  }));
}

interface MonthSums {
  revenue: number;
  cost: number;
  margin: number;
  missing: number;
}

export type ProductIndex = Map<number, Product>;

/** The products by id, as the earnings look them up. */
export function productIndex(products: readonly Product[] | undefined): ProductIndex {
  return indexById(products ?? []);
}

/**
 * The lines sold in one list of documents: the notes' or the invoices'.
 * The screen keeps each list's lines, so a list that arrives later does not
 * make the lines of an earlier one be read again.
 */
export function saleLinesOf(
  documents: { notes?: readonly NoteRead[]; invoices?: readonly InvoiceRead[] },
  products: ProductIndex,
): SaleLine[] {
  return collectSaleLines(documents.notes ?? [], documents.invoices ?? [], products);
}

function earnings(lists: Pick<ReportLists, 'products' | 'notes' | 'invoices'>, now: Date): ReportModel['earnings'] {
  const products = productIndex(lists.products);
  return earningsOfLines([collectSaleLines(lists.notes, lists.invoices, products)], products, now);
}

/** The earnings at `now` from the lines sold, given as lists taken in order (the notes', then the invoices'). */
export function earningsOfLines(
  parts: readonly (readonly SaleLine[])[],
  products: ProductIndex,
  now: Date,
): ReportModel['earnings'] {
  const keys = periodKeys(now);

  // One pass over the lines: every figure below reads these sums. The
  // day's, month's and year's sums of a date are looked up once per date,
  // not once per line; each sum still adds its lines in their order.
  const byDay = new Map<string, { margin: number }>();
  const byMonth = new Map<string, MonthSums>();
  const byYear = new Map<string, { margin: number }>();
  const byDate = new Map<string, { day: { margin: number }; month: MonthSums; year: { margin: number } }>();
  const byProduct = new Map<number, { quantity: number; margin: number; missing: number }>();
  const sumsOfDate = (date: string) => {
    const year = date.slice(0, 4);
    const monthKey = date.slice(0, 7);
    let day = byDay.get(date);
    if (!day) byDay.set(date, (day = { margin: 0 }));
    let y = byYear.get(year);
    if (!y) byYear.set(year, (y = { margin: 0 }));
    let month = byMonth.get(monthKey);
    if (!month) byMonth.set(monthKey, (month = { revenue: 0, cost: 0, margin: 0, missing: 0 }));
    const sums = { day, month, year: y };
    byDate.set(date, sums);
    return sums;
  };
  let total = 0;
  let missingCount = 0;
  let lineCount = 0;
  for (const lines of parts) lineCount += lines.length;
  for (const lines of parts)
    for (const line of lines) {
      const missing = isMissingCost(line) ? 1 : 0;
      total += line.margin;
      missingCount += missing;
      let product = byProduct.get(line.article_id);
      if (!product) byProduct.set(line.article_id, (product = { quantity: 0, margin: 0, missing: 0 }));
      product.quantity += line.quantity;
      product.margin += line.margin;
      product.missing += missing;
      if (line.date === '') continue;
      const sums = byDate.get(line.date) ?? sumsOfDate(line.date);
      sums.day.margin += line.margin;
      sums.year.margin += line.margin;
      sums.month.revenue += line.revenue;
      sums.month.cost += line.cost;
      sums.month.margin += line.margin;
      sums.month.missing += missing;
    }
  // A day key is ten characters and a year key four, so these lookups match
  // a date equal to the day and a date beginning with the year; a month key
  // is the first seven characters.
  const dayMargin = (k: string) => byDay.get(k)?.margin ?? 0;
  const monthMargin = (k: string) => byMonth.get(k)?.margin ?? 0;
  const yearMargin = (k: string) => byYear.get(k)?.margin ?? 0;
  const kpi = (value: number, base: number, series: number[]): Kpi => {
    const delta = percentDelta(value, base);
    return delta === undefined ? { value, series } : { value, delta, series };
  };

  const sixMonths = lastMonths(now, 6).map((key) => ({ ...monthRef(key), margin: monthMargin(key) }));
  const top = Math.max(0, ...sixMonths.filter((m) => positive(m.margin)).map((m) => m.margin));
  const bars: ChartBar[] = sixMonths.map((m) =>
    positive(m.margin) ? { ...m, height: Math.max(4, (m.margin / top) * 86) } : m,
  );

  const months: MonthRow[] = [...byMonth.keys()]
    .sort()
    .reverse()
    .slice(0, 12)
    .map((key) => {
      const sums = byMonth.get(key)!;
      return {
        ...monthRef(key),
        ...sums,
        rate: positive(sums.revenue) ? (sums.margin / sums.revenue) * 100 : 0,
        current: key === keys.month,
      };
    });

  const topProducts: TopProduct[] = [...byProduct.entries()]
    .sort((a, b) => b[1].margin - a[1].margin)
    .slice(0, 5)
    .map(([articleId, sums]) => {
      const name = products.get(articleId)?.name;
      const share = positive(total) ? (sums.margin / total) * 100 : 0;
      return {
        articleId,
        name: typeof name === 'string' ? name : `#${articleId}`,
        ...sums,
        perUnit: sums.quantity > 0 ? sums.margin / sums.quantity : 0,
        share,
        width: Math.max(0.5, share),
      };
    });

  return {
    today: kpi(dayMargin(keys.today), dayMargin(keys.yesterday), lastDays(now, 7).map(dayMargin)),
    month: kpi(monthMargin(keys.month), monthMargin(keys.previousMonth), lastMonths(now, 6).map(monthMargin)),
    year: kpi(yearMargin(keys.year), yearMargin(keys.previousYear), lastYears(now, 5).map(yearMargin)),
    total: { value: total, series: lastMonths(now, 12).map(monthMargin) },
    previousYear: keys.previousYear,
    missingCount,
    chart: { top, bars },
    months,
    top: topProducts,
    hasSales: lineCount > 0,
  };
}

/** What the stock cards show: it reads the products, suppliers and movements only. */
export type StockReport = Pick<ReportModel, 'stock' | 'rows' | 'suppliers' | 'movements'>;

/** The stock figures, product rows, supplier groups and movement months. */
export function stockReport(lists: Pick<ReportLists, 'products' | 'suppliers' | 'movements'>): StockReport {
  const rows = productRows(lists);
  const stock: StockFigures | undefined = lists.products && {
    value: rows.reduce((s, r) => s + r.stockValue, 0),
    inQty: rows.reduce((s, r) => s + r.inQty, 0),
    outQty: rows.reduce((s, r) => s + r.outQty, 0),
    lowCount: rows.filter((r) => r.low).length,
  };
  return {
    ...(stock ? { stock } : {}),
    rows,
    suppliers: supplierGroups(rows),
    movements: movementMonths(lists.movements),
  };
}

/** The earnings at `now` (local time): it reads the products, notes and invoices only. */
export function earningsReport(
  lists: Pick<ReportLists, 'products' | 'notes' | 'invoices'>,
  now: Date,
): ReportModel['earnings'] {
  return earnings(lists, now);
}

/** The whole report at `now` (local time) from the loaded lists. */
export function reportModel(lists: ReportLists, now: Date): ReportModel {
  return { ...stockReport(lists), earnings: earnings(lists, now) };
}
