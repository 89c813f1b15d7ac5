import { isChequeCounterparty } from './counterparties';
import { searchItems } from './items';
import { roundCents } from './money';
import { sameId, toNumber } from './numbers';
import { stockLevel } from './stock';

// The inventory table as shown: the searched products, each with its
// supplier's name, its stock level and its value.

export interface InventoryItem {
  id: number;
  name?: string | null;
  sku?: string | null;
  quantity?: number | null;
  reorder_level?: number | null;
  unit_price?: number | null;
  purchase_price?: number | null;
  supplier_id?: number | null;
}

export interface NamedRow {
  id?: unknown;
  name?: unknown;
}

export interface InventoryLine<T extends InventoryItem> {
  item: T;
  /** The name of the supplier row with this id, counterparties included; "" when none. */
  supplierName: string;
  level: 'out' | 'low' | 'ok';
  /** 0 when missing or not a number. */
  purchasePrice: number;
  /** Quantity × sale price, to the cent. */
  value: number;
}

export function inventoryLines<T extends InventoryItem>(
  items: readonly T[] | null | undefined,
  suppliers: readonly NamedRow[] | null | undefined,
  query: string,
): InventoryLine<T>[] {
  const names = supplierNames(suppliers);
  return searchItems(items, query).map((item) => inventoryLine(item, names));
}

/** The suppliers' names by id as a number; the first row wins when two share an id. */
export function supplierNames(suppliers: readonly NamedRow[] | null | undefined): Map<number, string> {
  const names = new Map<number, string>();
  for (const s of suppliers ?? []) {
    const id = Number(s.id);
    if (Number.isFinite(id) && !names.has(id)) names.set(id, String(s.name ?? ''));
  }
  return names;
}

/** One product's line, its supplier named from `supplierNames`: a long list builds only the lines it draws. */
export function inventoryLine<T extends InventoryItem>(item: T, names: ReadonlyMap<number, string>): InventoryLine<T> {
  const { low, out } = stockLevel(item.quantity, item.reorder_level);
  const supplier = item.supplier_id === null || item.supplier_id === undefined ? NaN : Number(item.supplier_id);
  return {
    item,
    supplierName: names.get(supplier) ?? '',
    level: out ? 'out' : low ? 'low' : 'ok',
    purchasePrice: toNumber(item.purchase_price ?? 0),
    value: roundCents(toNumber(item.quantity) * toNumber(item.unit_price)),
  };
}

/** The suppliers a product may be given: every row but the cheque counterparties, in stored order. */
export function supplierChoices<T extends NamedRow>(suppliers: readonly T[] | null | undefined): T[] {
  return (suppliers ?? []).filter((s) => !isChequeCounterparty(s.name));
}

/** The product the address's `restock` names, when it is a number above 0 and the product is listed. */
export function restockTarget<T extends { id: unknown }>(items: readonly T[], restock: string | null): T | undefined {
  if (restock === null) return undefined;
  const id = Number(restock);
  if (restock.trim() === '' || !(id > 0)) return undefined;
  return items.find((item) => sameId(item.id, id));
}
