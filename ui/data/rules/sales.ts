import { parseLineItems } from './documents';
import { toNumber } from './numbers';

// Sales as the reports read them: the lines of the documents that record
// goods sold, each with the purchase price it was sold against.

/** The fields of a stored line that the sale rules read. */
export const SALE_LINE_FIELDS = ['quantity', 'article_id', 'unit_price', 'article_purchase_price'] as const;

/**
 * Sizes past which a document's lines are left out of the sales unread. A
 * stored line takes some 150 to 600 bytes (its product's name twice), so a
 * document of 4 MiB holds several thousand lines, far beyond any real one
 * (sixty lines make a long invoice). The fields the sales read take some 30
 * bytes a line: 1 MiB of them is some 35,000 lines; only a document of many
 * bare elements grows past it as its fields are named.
 */
export const SALE_LINES_LIMIT = { stored: 4 * 1024 * 1024, read: 1024 * 1024 } as const;

/** What the sale rules read of a delivery note. */
export interface SaleNote {
  status?: unknown;
  issue_date?: unknown;
  line_items?: unknown;
  /**
   * The elements of `line_items` already read, with at least the fields the
   * rules read (a missing one may be null); when given, `line_items` is not
   * read.
   */
  lines?: readonly unknown[];
  /** True when the document's lines were too large to be read (`SALE_LINES_LIMIT`): it gives no line. */
  oversized?: boolean;
}

/** What the sale rules read of an invoice. */
export interface SaleInvoice extends SaleNote {
  delivery_note_id?: unknown;
}

/** What the sale rules read of a product. */
export interface SaleProduct {
  id?: unknown;
  purchase_price?: unknown;
}

/** One line sold: amounts are left unrounded, rounding is for display only. */
export interface SaleLine {
  /** The document's issue date as stored, or "". */
  date: string;
  /** The product's id; 0 when the line names none. */
  article_id: number;
  /** Always above 0. */
  quantity: number;
  unit_price: number;
  purchase_price: number;
  revenue: number;
  cost: number;
  margin: number;
}

/** A delivery note records a sale once it leaves draft: delivered, invoiced or any other status. */
export function isCountedNote(note: SaleNote | null | undefined): boolean {
  return String(note?.status ?? '').toLowerCase() !== 'draft';
}

/**
 * An invoice records a sale of its own, whatever its status, unless it was
 * made from a delivery note: it then carries that note's lines, which the
 * note already counts.
 */
export function isCountedInvoice(invoice: SaleInvoice | null | undefined): boolean {
  return !(toNumber(invoice?.delivery_note_id) > 0);
}

/** A line sold without a known purchase price: its whole revenue counts as margin. */
export function isMissingCost(line: Pick<SaleLine, 'purchase_price'>): boolean {
  return line.purchase_price <= 0;
}

/**
 * The purchase price of a stored line: the price written on the line when it
 * has one (0 included), else the product's current purchase price, else 0.
 */
export function linePurchasePrice(line: Record<string, unknown>, product: SaleProduct | undefined): number {
  const stored = line.article_purchase_price;
  if (stored !== undefined && stored !== null) return toNumber(stored);
  return toNumber(product?.purchase_price);
}

/** The products by numeric id, so that each line finds its product without a search. */
export function indexById<T extends { id?: unknown }>(rows: readonly T[]): Map<number, T> {
  const index = new Map<number, T>();
  for (const row of rows) {
    const id = Number(row?.id);
    if (row?.id !== null && row?.id !== undefined && row?.id !== '' && Number.isFinite(id) && !index.has(id)) {
      index.set(id, row);
    }
  }
  return index;
}

/** The counted documents whose lines were too large to be read: they count no sale. */
export function oversizedDocuments(notes: readonly SaleNote[], invoices: readonly SaleInvoice[]): number {
  let count = 0;
  for (const note of notes) if (note?.oversized && isCountedNote(note)) count += 1;
  for (const invoice of invoices) if (invoice?.oversized && isCountedInvoice(invoice)) count += 1;
  return count;
}

/**
 * Every line sold: the lines of the counted notes, then those of the counted
 * invoices, in stored order. Lines of quantity 0 or less are left out;
 * damaged `line_items` give no line, nor do oversized documents.
 */
export function collectSaleLines(
  notes: readonly SaleNote[],
  invoices: readonly SaleInvoice[],
  products: readonly SaleProduct[] | Map<number, SaleProduct>,
): SaleLine[] {
  const byId = products instanceof Map ? products : indexById(products);
  const lines: SaleLine[] = [];
  const add = (document: SaleNote) => {
    if (document.oversized) return;
    const date = typeof document.issue_date === 'string' ? document.issue_date : '';
    const elements = Array.isArray(document.lines) ? document.lines : parseLineItems(document);
    for (const element of elements) {
      if (element === null || typeof element !== 'object') continue;
      const stored = element as Record<string, unknown>;
      const quantity = toNumber(stored.quantity);
      if (!(quantity > 0)) continue;
      const article_id = toNumber(stored.article_id);
      const unit_price = toNumber(stored.unit_price);
      const purchase_price = linePurchasePrice(stored, byId.get(article_id));
      lines.push({
        date,
        article_id,
        quantity,
        unit_price,
        purchase_price,
        revenue: quantity * unit_price,
        cost: quantity * purchase_price,
        margin: quantity * (unit_price - purchase_price),
      });
    }
  };
  for (const note of notes) if (note && isCountedNote(note)) add(note);
  for (const invoice of invoices) if (invoice && isCountedInvoice(invoice)) add(invoice);
  return lines;
}
