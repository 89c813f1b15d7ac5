import type { Tx } from '../store/transaction';
import { QUANTITY_MAX } from './items';
import { roundTo6, toNumber } from './numbers';
import type { StockLine } from './stock';
import type { MovementType } from './vocabulary';

// Stock moved with its movement row, on the unit of the caller's
// transaction: a sale, a delivery note or the inventory's panel compose these
// with their own writes, and a failure anywhere leaves every quantity and
// movement as it was. Each quantity changes where it is stored (`adjustNumber`),
// so a restock saved while a sale waited for its turn still counts.

/** The quantity a line moves, or undefined for a line that moves nothing. */
function lineMove(line: StockLine | null | undefined): { itemId: number; quantity: number } | undefined {
  if (!line) return undefined;
  const itemId = toNumber(line.article_id);
  const quantity = toNumber(line.quantity);
  if (!(itemId > 0) || !(quantity > 0) || !Number.isFinite(quantity)) return undefined;
  return { itemId, quantity };
}

async function moveLines(
  tx: Tx,
  lines: readonly (StockLine | null | undefined)[] | null | undefined,
  date: string,
  type: MovementType,
  sign: -1 | 1,
): Promise<void> {
  const moves = (lines ?? []).map(lineMove).filter((m): m is { itemId: number; quantity: number } => !!m);
  if (moves.length === 0) return;
  // Goods out stop at 0; the movement still records the whole quantity asked for.
  // Every quantity in one statement, then every movement in one statement,
  // none read back: a sale of ten lines is two writes, not thirty.
  const found = await tx.adjustNumbers(
    'inventory_items',
    'quantity',
    moves.map((m) => ({ id: m.itemId, delta: sign * m.quantity })),
    { atLeastZero: sign < 0 },
  );
  // A product deleted since: nothing to move.
  const moved = moves.filter((_, i) => found[i]);
  await tx.createMany(
    'stock_movements',
    moved.map((m) => ({ item_id: m.itemId, quantity_change: sign * m.quantity, movement_type: type, date })),
  );
}

/**
 * Takes each line's quantity out of its product's stock (never below 0) and
 * writes one movement of −quantity per line. Lines without a product, with
 * no positive quantity, or whose product is gone are skipped.
 */
export function deductStockOn(
  tx: Tx,
  lines: readonly (StockLine | null | undefined)[] | null | undefined,
  date: string,
  type: MovementType = 'delivery',
): Promise<void> {
  return moveLines(tx, lines, date, type, -1);
}

/** Puts each line's quantity back into its product's stock, with one movement of +quantity per line. */
export function restoreStockOn(
  tx: Tx,
  lines: readonly (StockLine | null | undefined)[] | null | undefined,
  date: string,
  type: MovementType = 'delivery_cancel',
): Promise<void> {
  return moveLines(tx, lines, date, type, 1);
}

/** A restock refused because it would take the product above the most a product may hold. */
export class StockLimitError extends Error {
  constructor(readonly itemId: number) {
    super(`a restock would take product ${itemId} above ${QUANTITY_MAX}`);
    this.name = 'StockLimitError';
  }
}

/**
 * The inventory panel's restock (+) or stock-out (−) of one product: the stock
 * never goes below 0. The movement records the change the stored quantity
 * took (stored to 6 decimals), except a stock-out cut at 0, which keeps the
 * change asked for. False, with nothing written, when the product is gone or
 * the change is no number other than 0; a restock that would take the product
 * above `QUANTITY_MAX` fails with `StockLimitError`, nothing written.
 */
export async function applyStockChangeOn(
  tx: Tx,
  itemId: unknown,
  change: number,
  type: MovementType,
  date: string,
): Promise<boolean> {
  const id = toNumber(itemId);
  if (!(id > 0) || !Number.isFinite(change) || change === 0) return false;
  // Read inside the unit, so the limit and the recorded change are those of
  // the quantity this very write starts from.
  const stored = async () => (await tx.listWhere('inventory_items', 'id', [id]))[0];
  const before = await stored();
  if (!before) return false;
  const from = toNumber(before.quantity ?? 0);
  if (change > 0 && roundTo6(from + change) > QUANTITY_MAX) throw new StockLimitError(id);
  const found = await tx.adjustNumber('inventory_items', id, 'quantity', change, { atLeastZero: true });
  if (!found) return false;
  const to = toNumber((await stored())?.quantity ?? 0);
  const cutAtZero = change < 0 && from + change < 0;
  const recorded = cutAtZero ? change : roundTo6(to - from);
  await tx.create('stock_movements', { item_id: id, quantity_change: recorded, movement_type: type, date });
  return true;
}
