import { isChequeCounterparty } from '../../data/rules/counterparties';
import { toNumber } from '../../data/rules/numbers';
import { stockLevel } from '../../data/rules/stock';

// The figures of the dashboard and the stock alerts, computed from the rows
// as listed (ordered by id). Quantities, thresholds and prices are taken as
// stored; anything that is not a number counts as 0.

export interface StockProduct {
  id: number;
  name?: string | null;
  sku?: string | null;
  quantity?: number | null;
  reorder_level?: number | null;
  unit_price?: number | null;
  supplier_id?: number | null;
}

export interface NamedSupplier {
  id: number;
  name?: string | null;
}

export interface StockMovement {
  id?: number;
  item_id?: number | null;
  quantity_change?: number | null;
  movement_type?: string | null;
  date?: string | null;
}

export type AlertStatus = 'out' | 'low';

/** A product at or below its threshold, as the alerts screen shows it. */
export interface StockAlertRow<P extends StockProduct = StockProduct, S extends NamedSupplier = NamedSupplier> {
  item: P;
  supplier: S | undefined;
  /** What is missing to reach the threshold; 0 at the threshold itself. */
  needed: number;
  status: AlertStatus;
}

/** The product's level: low at or below its threshold, out at or below 0. */
export function productLevel(item: StockProduct): { low: boolean; out: boolean } {
  return stockLevel(item.quantity, item.reorder_level);
}

/** The units that bring the product back to its threshold; 0 when it is there or above. */
export function unitsMissing(item: StockProduct): number {
  return Math.max(0, toNumber(item.reorder_level) - toNumber(item.quantity));
}

/** Rows keyed by their id as a number; the first row wins when two share an id. */
export function rowsById<T extends { id: unknown }>(rows: readonly T[]): Map<number, T> {
  const map = new Map<number, T>();
  for (const row of rows) {
    const id = Number(row.id);
    if (Number.isFinite(id) && !map.has(id)) map.set(id, row);
  }
  return map;
}

/** The row whose id equals the stored reference as a number; none for a missing reference. */
export function rowFor<T>(map: Map<number, T>, ref: unknown): T | undefined {
  if (ref === null || ref === undefined || ref === '') return undefined;
  return map.get(Number(ref));
}

export interface StockTotals {
  productCount: number;
  /** Σ quantity × sale price. */
  stockValue: number;
  totalUnits: number;
  /** Σ units missing to reach each product's threshold. */
  restockUnits: number;
  lowCount: number;
  outCount: number;
}

/** The stock's figures over every product, whatever its quantity. */
export function stockTotals(items: readonly StockProduct[]): StockTotals {
  const totals: StockTotals = {
    productCount: items.length,
    stockValue: 0,
    totalUnits: 0,
    restockUnits: 0,
    lowCount: 0,
    outCount: 0,
  };
  for (const item of items) {
    const quantity = toNumber(item.quantity);
    totals.stockValue += quantity * toNumber(item.unit_price);
    totals.totalUnits += quantity;
    totals.restockUnits += unitsMissing(item);
    const { low, out } = productLevel(item);
    if (low) totals.lowCount += 1;
    if (out) totals.outCount += 1;
  }
  return totals;
}

/** The suppliers of goods: every row but the cheque counterparties ("Inconnue" counts). */
export function supplierCount(suppliers: readonly NamedSupplier[]): number {
  return suppliers.filter((s) => !isChequeCounterparty(s.name)).length;
}

/** The first `limit` low products in stored order (lowest id first). */
export function lowList<P extends StockProduct>(items: readonly P[], limit = 5): P[] {
  const low: P[] = [];
  for (const item of items) {
    if (low.length >= limit) break;
    if (productLevel(item).low) low.push(item);
  }
  return low;
}

const dateText = (m: StockMovement): string => String(m.date ?? '');

/**
 * The `limit` latest movements, greatest date text first. Equal dates keep
 * the stored order, so the first stored comes first. One pass keeps the best
 * few in order: a movement goes after every kept one of its date or later,
 * which is what a stable sort of the whole list would give.
 */
export function latestMovements<M extends StockMovement>(movements: readonly M[], limit = 4): M[] {
  const kept: M[] = [];
  if (limit <= 0) return kept;
  for (const m of movements) {
    const date = dateText(m);
    if (kept.length === limit && date <= dateText(kept[limit - 1]!)) continue;
    let at = kept.length;
    while (at > 0 && dateText(kept[at - 1]!) < date) at -= 1;
    kept.splice(at, 0, m);
    if (kept.length > limit) kept.pop();
  }
  return kept;
}

export interface MovementLine<M extends StockMovement> {
  movement: M;
  /** The product's name; none when no listed product has the movement's `item_id`. */
  productName: string | undefined;
  /** Goods in (a change of 0 or more) or goods out. */
  incoming: boolean;
}

/** The recent movements with their products' names. */
export function movementLines<M extends StockMovement>(
  latest: readonly M[],
  items: readonly StockProduct[],
): MovementLine<M>[] {
  const products = rowsById(items);
  return latest.map((movement) => {
    const product = rowFor(products, movement.item_id);
    return {
      movement,
      productName: product ? String(product.name ?? '') : undefined,
      incoming: toNumber(movement.quantity_change) >= 0,
    };
  });
}

/** "+3" for goods in, "-2" for goods out; the number itself is formatted by the caller. */
export function changeSign(change: unknown): '+' | '' {
  return toNumber(change) > 0 ? '+' : '';
}

/** The text with its first letter in capital: "sale · 2025-01-05" → "Sale · 2025-01-05". */
export function initialCapital(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** One row per low product, the smallest quantity first; equal quantities keep the stored order. */
export function stockAlertRows<P extends StockProduct, S extends NamedSupplier>(
  items: readonly P[],
  suppliers: readonly S[],
): StockAlertRow<P, S>[] {
  const byIdSupplier = rowsById(suppliers);
  const rows: StockAlertRow<P, S>[] = [];
  for (const item of items) {
    const { low, out } = productLevel(item);
    if (!low) continue;
    rows.push({
      item,
      supplier: rowFor(byIdSupplier, item.supplier_id),
      needed: unitsMissing(item),
      status: out ? 'out' : 'low',
    });
  }
  // Array sort is stable: products of equal quantity stay in stored order.
  return rows.sort((a, b) => toNumber(a.item.quantity) - toNumber(b.item.quantity));
}

/** The number of alert rows of each status. */
export function alertCounts(rows: readonly StockAlertRow[]): { out: number; low: number } {
  let out = 0;
  for (const row of rows) if (row.status === 'out') out += 1;
  return { out, low: rows.length - out };
}

/**
 * Each product's last movement, keyed by the product's id as a number: the
 * one with the greatest date text, the first stored among those of that date.
 */
export function lastMovements<M extends StockMovement>(movements: readonly M[]): Map<number, M> {
  const last = new Map<number, M>();
  for (const m of movements) {
    if (m.item_id === null || m.item_id === undefined) continue;
    const id = Number(m.item_id);
    if (!Number.isFinite(id)) continue;
    const current = last.get(id);
    if (!current || dateText(m) > dateText(current)) last.set(id, m);
  }
  return last;
}

/** The placeholders of the last-movement line: the stored type and date, the size of the change. */
export function lastMoveValues(m: StockMovement): { type: string; qty: number; date: string } {
  return { type: String(m.movement_type ?? ''), qty: Math.abs(toNumber(m.quantity_change)), date: dateText(m) };
}
