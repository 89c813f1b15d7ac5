import { deductStockOn, restoreStockOn, applyStockChangeOn } from '../rules/stockMoves';
import type { StockLine } from '../rules/stock';
import type { MovementType } from '../rules/vocabulary';
import { transaction } from '../store/transaction';

// The stock operations as units of their own, for a screen that moves stock
// and writes nothing else with it. A screen that does (a sale with its note)
// opens one `transaction` and calls the `…On` forms with its tx.

type Lines = readonly (StockLine | null | undefined)[] | null | undefined;

/** Takes the lines out of stock, each with its movement; all of them or, on failure, none. */
export function deductStock(lines: Lines, date: string, type: MovementType = 'delivery'): Promise<void> {
  return transaction((tx) => deductStockOn(tx, lines, date, type));
}

/** Puts the lines back into stock, each with its movement; all of them or none. */
export function restoreStock(lines: Lines, date: string, type: MovementType = 'delivery_cancel'): Promise<void> {
  return transaction((tx) => restoreStockOn(tx, lines, date, type));
}

/** The inventory panel's change of one product with its movement; false when the product is gone. */
export function applyStockChange(itemId: unknown, change: number, type: MovementType, date: string): Promise<boolean> {
  return transaction((tx) => applyStockChangeOn(tx, itemId, change, type, date));
}
