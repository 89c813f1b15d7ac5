import { sameId, toNumber } from './numbers';

/** Low at or below the reorder threshold, out at or below 0. */
export function stockLevel(quantity: unknown, reorder: unknown): { low: boolean; out: boolean } {
  const q = toNumber(quantity);
  return { low: q <= toNumber(reorder), out: q <= 0 };
}

/** What these rules read of a document line: its product and its quantity. */
export interface StockLine {
  article_id?: unknown;
  quantity?: unknown;
}

export interface StockItem {
  id?: unknown;
  quantity?: unknown;
}

/** The stock of the line's product; 0 for a line without a product or a product that is gone. */
export function availableQuantity(
  line: StockLine | null | undefined,
  items: readonly (StockItem | null | undefined)[] | null | undefined,
): number {
  if (!line || !(toNumber(line.article_id) > 0)) return 0;
  const item = (items ?? []).find((it) => sameId(it?.id, line.article_id));
  return item ? toNumber(item.quantity) : 0;
}

/**
 * True when every line's quantity is within its product's stock. Each line
 * is compared on its own: two lines of one product are not added together.
 */
export function linesInStock(
  lines: readonly (StockLine | null | undefined)[] | null | undefined,
  items: readonly (StockItem | null | undefined)[] | null | undefined,
): boolean {
  return (lines ?? []).every((line) => toNumber(line?.quantity) <= availableQuantity(line, items));
}
