import type { Tx } from '../store/transaction';
import type { RowOf } from '../store/types';
import { cartTotal, type CartLine } from './cart';
import { parseStoredDate } from './dates';
import type { DocumentLine } from './documents';
import { insertDocumentHeaderOn } from './documentSave';
import { roundCheckoutCents } from './money';
import { sameId, toNumber } from './numbers';
import { availableQuantity, linesInStock, type StockItem } from './stock';
import { deductStockOn } from './stockMoves';

// The counter sale: the cart becomes one delivered note, and the stock of
// each product goes down by what was sold, with its movement. The note and
// the stock move together in one unit: a sale is never recorded without its
// stock, nor the stock lowered for a sale that was not recorded.

/** What the sale reads of a product. */
interface Product extends StockItem {
  purchase_price?: unknown;
}

/** One pair per cart line, in cart order: the product and the quantity asked for. */
export function stockRequest(cart: readonly CartLine[]): Array<{ article_id: number; quantity: number }> {
  return cart.map((l) => ({ article_id: l.id, quantity: l.quantity }));
}

/** A cart line asking more than its product holds. */
export interface Shortfall {
  name: string;
  requested: number;
  available: number;
}

/**
 * The cart lines above their product's stock, in cart order; a product gone
 * from the list has 0 available. Empty when the sale can go through.
 */
export function stockShortfalls(cart: readonly CartLine[], products: readonly (StockItem | null)[]): Shortfall[] {
  const request = stockRequest(cart);
  if (linesInStock(request, products)) return [];
  const short: Shortfall[] = [];
  request.forEach((pair, i) => {
    const available = availableQuantity(pair, products);
    const requested = toNumber(pair.quantity);
    if (requested > available) short.push({ name: String(cart[i].name ?? ''), requested, available });
  });
  return short;
}

/**
 * The note's lines, in cart order and in stored key order: the cart's name,
 * quantity and price, the amount rounded to cents the checkout's way, and the
 * purchase price of the product as read now (0 for a product gone or one
 * without a price).
 */
export function checkoutLines(cart: readonly CartLine[], products: readonly (Product | null)[]): DocumentLine[] {
  return cart.map((l) => {
    const product = products.find((p) => sameId(p?.id, l.id));
    return {
      description: l.name,
      quantity: l.quantity,
      unit_price: l.unit_price as number,
      amount: roundCheckoutCents(l.quantity * toNumber(l.unit_price)),
      article_id: l.id,
      article_name: l.name,
      article_purchase_price: toNumber(product?.purchase_price),
    };
  });
}

/** The note's total: the cart's unrounded sum, rounded once (two lines of 0.004 give 0.01). */
export function checkoutTotal(cart: readonly CartLine[]): number {
  return roundCheckoutCents(cartTotal(cart));
}

/** True for a calendar date that exists, written YYYY-MM-DD. */
export function isCalendarDate(text: string): boolean {
  return /^\d{4}-\d{2}-\d{2}$/.test(text) && !Number.isNaN(parseStoredDate(text).getTime());
}

export interface CounterSale {
  cart: readonly CartLine[];
  clientId: number;
  /** The number field's text, stored as typed. */
  number: string;
  /** The number proposed when the screen opened: kept but taken since, the next free one is stored. */
  proposedNumber: string | null;
  /** The date field's text: the note's issue date and its movements' date. */
  issueDate: string;
  /** The clock of a next proposal's year; now by default. */
  now?: Date;
}

export type CounterSaleOutcome =
  { ok: true; note: RowOf<'delivery_notes'>; total: number } | { ok: false; shortfalls: Shortfall[] };

/** A sale refused before anything is read or written: its form is incomplete. */
export class IncompleteSale extends Error {
  constructor(what: string) {
    super(`incomplete sale: ${what}`);
    this.name = 'IncompleteSale';
  }
}

/**
 * Records the sale on the caller's unit: the products read afresh, every
 * line checked against their stock (a short line refuses the sale with
 * nothing written), the note "delivered" with its lines and total, then each
 * product lowered with one "delivery" movement dated with the note.
 */
export async function recordCounterSaleOn(tx: Tx, sale: CounterSale): Promise<CounterSaleOutcome> {
  if (sale.cart.length === 0) throw new IncompleteSale('empty cart');
  if (!(sale.clientId > 0)) throw new IncompleteSale('no client');
  if (sale.number === '') throw new IncompleteSale('no number');
  if (!isCalendarDate(sale.issueDate)) throw new IncompleteSale(`not a date: ${JSON.stringify(sale.issueDate)}`);

  // Only the cart's products: a shop's whole list is not read for a sale.
  const products = await tx.listWhere(
    'inventory_items',
    'id',
    sale.cart.map((l) => l.id),
  );
  const shortfalls = stockShortfalls(sale.cart, products);
  if (shortfalls.length > 0) return { ok: false, shortfalls };

  const total = checkoutTotal(sale.cart);
  // The note and the stock depend on nothing of each other: both are sent at
  // once, and the unit keeps all of them or none.
  const [note] = await Promise.all([
    insertDocumentHeaderOn(
      tx,
      'delivery_note',
      {
        client_id: sale.clientId,
        issue_date: sale.issueDate,
        status: 'delivered',
        line_items: JSON.stringify(checkoutLines(sale.cart, products)),
        total_amount: total,
      },
      { number: sale.number, proposedNumber: sale.proposedNumber, now: sale.now },
    ),
    deductStockOn(tx, stockRequest(sale.cart), sale.issueDate, 'delivery'),
  ]);
  return { ok: true, note, total };
}
