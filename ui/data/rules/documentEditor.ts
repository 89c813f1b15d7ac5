import { compareCents } from './money';
import { toNumber } from './numbers';
import { type DocumentLine, type StoredLine } from './documents';

// The rows and fields of the document editors, as plain values: a screen
// keeps them in its state and calls these to change them.

/** One row of an editor's table; stored as it stands once it has a product. */
export type EditorRow = Required<DocumentLine>;

/** A row without a product: quantity 1, everything else empty. */
export function blankRow(): EditorRow {
  return {
    description: '',
    quantity: 1,
    unit_price: 0,
    amount: 0,
    article_id: 0,
    article_name: '',
    article_purchase_price: 0,
  };
}

/** The row's amount: quantity × unit price, non-numbers as 0, unrounded. */
export function withAmount(row: EditorRow): EditorRow {
  return { ...row, amount: toNumber(row.quantity) * toNumber(row.unit_price) };
}

/** The row set from that very item (two items may share a name), its quantity kept. */
export function rowWithItem(
  row: EditorRow,
  item: { id: unknown; name?: unknown; unit_price?: unknown; purchase_price?: unknown },
): EditorRow {
  const name = item.name === null || item.name === undefined ? '' : String(item.name);
  return withAmount({
    ...row,
    description: name,
    article_name: name,
    article_id: toNumber(item.id),
    unit_price: toNumber(item.unit_price),
    article_purchase_price: toNumber(item.purchase_price ?? 0),
  });
}

/** The row without its product: blank values, the quantity kept. */
export function rowWithoutProduct(row: EditorRow): EditorRow {
  return { ...blankRow(), quantity: row.quantity };
}

/** A stored line as an editor row: the product id as an integer, the name from the name or the description. */
export function rowFromLine(line: StoredLine | null | undefined): EditorRow {
  const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));
  const id = Math.trunc(toNumber(line?.article_id));
  return {
    description: text(line?.description),
    quantity: toNumber(line?.quantity),
    unit_price: toNumber(line?.unit_price),
    amount: toNumber(line?.amount),
    article_id: Number.isFinite(id) ? id : 0,
    article_name: text(line?.article_name) || text(line?.description),
    article_purchase_price: toNumber(line?.article_purchase_price),
  };
}

/** The rows a save stores: those with a product, in their order. */
export function rowsToStore(rows: readonly EditorRow[]): EditorRow[] {
  return rows.filter((r) => toNumber(r.article_id) > 0);
}

export type DiscountMessage = '' | 'negative' | 'exceeds';

/**
 * A change of the discount field (an empty field is 0): a negative value is
 * refused and the previous one kept; a value above the subtotal is taken but
 * flagged. Compared in cents.
 */
export function discountChange(
  text: string,
  previous: number,
  subtotal: number,
): { value: number; message: DiscountMessage } {
  const value = text.trim() === '' ? 0 : toNumber(text);
  if (value < 0) return { value: previous, message: 'negative' };
  if (compareCents(value, subtotal) > 0) return { value, message: 'exceeds' };
  return { value, message: '' };
}

export type SaveRefusal = 'select_client' | 'select_product' | 'discount_shown' | 'remise_exceeds';

/**
 * Why the editor's save stops, checked in this order; null when it may go on.
 * `discount_shown` stops silently: the message already says why.
 */
export function saveRefusal(form: {
  clientId: number;
  rows: readonly EditorRow[];
  discountMessage: DiscountMessage;
  discount: number;
  subtotal: number;
}): SaveRefusal | null {
  if (!(form.clientId > 0)) return 'select_client';
  if (rowsToStore(form.rows).length === 0) return 'select_product';
  if (form.discountMessage !== '') return 'discount_shown';
  if (compareCents(form.discount, form.subtotal) > 0) return 'remise_exceeds';
  return null;
}

/** True when leaving would lose something: a client, a row with a product, or a discount. */
export function editorChanged(form: { clientId: number; rows: readonly EditorRow[]; discount: number }): boolean {
  return form.clientId > 0 || rowsToStore(form.rows).length > 0 || form.discount !== 0;
}

/** A query value naming a row: a whole number above 0; anything else is absent. */
export function queryId(text: string | null | undefined): number | undefined {
  if (text === null || text === undefined || !/^\s*\d+\s*$/.test(text)) return undefined;
  const n = Number(text);
  return Number.isSafeInteger(n) && n > 0 ? n : undefined;
}

/** Items whose lower-cased name or SKU holds the lower-cased search; every item for an empty search. */
export function filterPickerItems<T extends { name?: unknown; sku?: unknown }>(
  items: readonly T[],
  search: string,
): T[] {
  const q = search.toLowerCase();
  if (q === '') return [...items];
  const low = (v: unknown) => (v === null || v === undefined ? '' : String(v)).toLowerCase();
  return items.filter((i) => low(i.name).includes(q) || low(i.sku).includes(q));
}

/** Clients whose lower-cased name or e-mail holds the lower-cased search. */
export function filterPickerClients<T extends { name?: unknown; email?: unknown }>(
  clients: readonly T[],
  search: string,
): T[] {
  const q = search.toLowerCase();
  const low = (v: unknown) => (v === null || v === undefined ? '' : String(v)).toLowerCase();
  return clients.filter((c) => low(c.name).includes(q) || low(c.email).includes(q));
}
