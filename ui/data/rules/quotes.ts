import type { Tx } from '../store/transaction';
import type { RowOf } from '../store/types';
import { todayUtc } from './dates';
import { computeDocumentTotals, computeRemise, type DocumentLine } from './documents';
import { rowsToStore, type EditorRow } from './documentEditor';
import type { DocumentSave } from './documentSave';
import { toNumber } from './numbers';

// Quotes: which are expiring, which the list shows, and the lines and header
// a save stores. A quote never touches the stock.

type Quote = Partial<RowOf<'quotes'>>;
type Client = Partial<RowOf<'clients'>>;

/**
 * The quotes expiring on `today` (a calendar date as text): pending, with a
 * validity date at most today, earliest first.
 */
export function expiringQuotes<T extends Quote>(quotes: readonly T[], today: string): T[] {
  return quotes
    .filter(
      (q) =>
        q.status === 'pending' && typeof q.valid_until === 'string' && q.valid_until !== '' && q.valid_until <= today,
    )
    .sort((a, b) => (a.valid_until! < b.valid_until! ? -1 : a.valid_until! > b.valid_until! ? 1 : 0));
}

/** The list's rows: highest id first, of the status unless "all", holding the search (lower-cased). */
export function quoteListRows<T extends Quote>(
  quotes: readonly T[],
  clients: readonly Client[],
  search: string,
  status: string,
): T[] {
  const q = search.toLowerCase();
  const low = (v: unknown) => (v === null || v === undefined ? '' : String(v)).toLowerCase();
  const byId = new Map(clients.map((c) => [toNumber(c.id), c]));
  return [...quotes]
    .sort((a, b) => toNumber(b.id) - toNumber(a.id))
    .filter((d) => status === 'all' || d.status === status)
    .filter((d) => {
      if (q === '') return true;
      const client = byId.get(toNumber(d.client_id));
      return low(d.quote_number).includes(q) || low(client?.name).includes(q) || low(client?.email).includes(q);
    });
}

/** The validity a new quote proposes: the UTC date of the moment 30 local calendar days from now. */
export function proposedValidUntil(now: Date = new Date()): string {
  const later = new Date(now.getTime());
  later.setDate(later.getDate() + 30);
  return todayUtc(later);
}

/** A quote's stored line: the editor's row without the purchase price. */
export function quoteLine(row: EditorRow): DocumentLine {
  return {
    description: row.description,
    quantity: row.quantity,
    unit_price: row.unit_price,
    amount: row.amount,
    article_id: row.article_id,
    article_name: row.article_name,
  };
}

export interface QuoteForm {
  number: string;
  proposedNumber: string;
  clientId: number;
  issueDate: string;
  validUntil: string;
  status: string;
  rows: readonly EditorRow[];
  discount: number;
  vatRate: number;
}

/** The document save of the editor's form. */
export function quoteSave(form: QuoteForm): DocumentSave<'quote'> {
  const lines = rowsToStore(form.rows).map(quoteLine);
  const totals = computeDocumentTotals(lines, form.discount, form.vatRate);
  return {
    kind: 'quote',
    number: form.number,
    proposedNumber: form.proposedNumber,
    header: {
      client_id: form.clientId,
      issue_date: form.issueDate,
      valid_until: form.validUntil,
      status: form.status,
      line_items: JSON.stringify(lines),
      total_amount: totals.totalTtc,
    },
    vatRate: form.vatRate,
    remise: computeRemise(totals.subtotal, form.discount),
  };
}

/** Deletes the quote with its meta and discount rows on the caller's unit; nothing else. */
export async function deleteQuoteOn(tx: Tx, quoteId: number): Promise<void> {
  await tx.remove('quotes', quoteId);
}
