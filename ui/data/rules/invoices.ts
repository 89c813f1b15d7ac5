import type { Tx } from '../store/transaction';
import type { RowOf } from '../store/types';
import { todayUtc } from './dates';
import { computeDocumentTotals, computeRemise, parseJsonObject, parseLineItems } from './documents';
import { rowFromLine, rowsToStore, blankRow, type EditorRow } from './documentEditor';
import { saveDocumentOn, type DocumentSave, type DocumentSnapshots } from './documentSave';
import { sameId, toNumber } from './numbers';

// Invoices: which fall due, which the list shows, what a delivered note
// brings to a new invoice, and the writes of saving and deleting one.

type Invoice = Partial<RowOf<'invoices'>>;
type Client = Partial<RowOf<'clients'>>;

/**
 * The invoices fallen due on `today` (a calendar date as text): not paid,
 * with a due date at most today, earliest first.
 */
export function dueInvoices<T extends Invoice>(invoices: readonly T[], today: string): T[] {
  return invoices
    .filter((i) => i.status !== 'paid' && typeof i.due_date === 'string' && i.due_date !== '' && i.due_date <= today)
    .sort((a, b) => (a.due_date! < b.due_date! ? -1 : a.due_date! > b.due_date! ? 1 : 0));
}

/**
 * The list's rows: highest id first, of the status unless it is "all", and
 * holding the search in the number, the client's name or e-mail (lower-cased).
 */
export function invoiceListRows<T extends Invoice>(
  invoices: readonly T[],
  clients: readonly Client[],
  search: string,
  status: string,
): T[] {
  return searchInvoiceList(invoiceListIndex(invoices, clients), search, status);
}

/** The invoices in the list's order, each with its number, client's name and e-mail lower-cased once. */
export interface InvoiceListIndex<T> {
  entries: ReadonlyArray<{ invoice: T; folded: readonly [string, string, string] }>;
}

/** What the list's search reads, made once per load so that a keystroke only compares. */
export function invoiceListIndex<T extends Invoice>(
  invoices: readonly T[],
  clients: readonly Client[],
): InvoiceListIndex<T> {
  const low = (v: unknown) => (v === null || v === undefined ? '' : String(v)).toLowerCase();
  const byId = new Map(clients.map((c) => [toNumber(c.id), c]));
  const entries = [...invoices]
    .sort((a, b) => toNumber(b.id) - toNumber(a.id))
    .map((invoice) => {
      const client = byId.get(toNumber(invoice.client_id));
      return { invoice, folded: [low(invoice.invoice_number), low(client?.name), low(client?.email)] as const };
    });
  return { entries };
}

/** The rows of the index of the status unless it is "all", holding the lower-cased search in one of its texts. */
export function searchInvoiceList<T extends Invoice>(index: InvoiceListIndex<T>, search: string, status: string): T[] {
  const q = search.toLowerCase();
  const shown: T[] = [];
  for (const { invoice, folded } of index.entries) {
    if (status !== 'all' && invoice.status !== status) continue;
    if (q !== '' && !folded[0].includes(q) && !folded[1].includes(q) && !folded[2].includes(q)) continue;
    shown.push(invoice);
  }
  return shown;
}

/** The due date a new invoice proposes: the UTC date of the moment 15 local calendar days from now. */
export function proposedDueDate(now: Date = new Date()): string {
  const later = new Date(now.getTime());
  later.setDate(later.getDate() + 15);
  return todayUtc(later);
}

/** What a delivered note brings to a new invoice. */
export interface InvoiceFromNote {
  note: RowOf<'delivery_notes'>;
  clientId: number;
  rows: EditorRow[];
  discount: number;
  vatRate: number;
}

/**
 * The invoice made from the note of that id: only a note that exists and is
 * "delivered"; its lines, its discount value as stored, the rate frozen in
 * its company snapshot (0 when not a number). Null otherwise.
 */
export function invoiceFromNote(
  noteId: number | undefined,
  notes: readonly RowOf<'delivery_notes'>[],
  remises: readonly Partial<RowOf<'delivery_note_remise'>>[],
  metas: readonly Partial<RowOf<'delivery_note_meta'>>[],
): InvoiceFromNote | null {
  if (noteId === undefined) return null;
  const note = notes.find((n) => sameId(n.id, noteId));
  if (!note || note.status !== 'delivered') return null;
  const lines = parseLineItems(note);
  const rows = lines.length > 0 ? lines.map(rowFromLine) : [blankRow()];
  const remise = remises.find((r) => sameId(r.delivery_note_id, note.id));
  const company = parseJsonObject(metas.find((m) => sameId(m.delivery_note_id, note.id))?.company_json);
  const rate = company.tva_rate;
  const vatRate = rate === null || rate === undefined ? 0 : Number(rate);
  return {
    note,
    clientId: toNumber(note.client_id),
    rows,
    discount: toNumber(remise?.remise_value ?? 0),
    vatRate: Number.isFinite(vatRate) ? vatRate : 0,
  };
}

export interface InvoiceForm {
  number: string;
  proposedNumber: string;
  clientId: number;
  issueDate: string;
  dueDate: string;
  status: string;
  rows: readonly EditorRow[];
  discount: number;
  vatRate: number;
  /** The delivered note the invoice is made from, if any. */
  noteId?: number;
}

/** The document save of the editor's form: the rows with a product, TOTAL TTC, the discount applied. */
export function invoiceSave(form: InvoiceForm): DocumentSave<'invoice'> {
  const lines = rowsToStore(form.rows);
  const totals = computeDocumentTotals(lines, form.discount, form.vatRate);
  return {
    kind: 'invoice',
    number: form.number,
    proposedNumber: form.proposedNumber,
    header: {
      client_id: form.clientId,
      issue_date: form.issueDate,
      due_date: form.dueDate,
      status: form.status,
      line_items: JSON.stringify(lines),
      total_amount: totals.totalTtc,
      ...(form.noteId !== undefined ? { delivery_note_id: form.noteId } : {}),
    },
    vatRate: form.vatRate,
    remise: computeRemise(totals.subtotal, form.discount),
  };
}

/** An invoice refused because its note is no longer "delivered" or another invoice already refers to it. */
export class NoteNotInvoiceable extends Error {
  constructor(readonly noteId: number) {
    super(`delivery note ${noteId} is not delivered or is already invoiced`);
    this.name = 'NoteNotInvoiceable';
  }
}

/**
 * Saves the invoice on the caller's unit: header, meta and discount rows,
 * and the note it is made from marked "invoiced", so that a failure leaves
 * neither an invoice nor a note marked for nothing.
 *
 * The note is read again inside the unit, before anything is written: an
 * editor opened on it earlier (a second tab of the same note, a second click
 * on save) may find it invoiced since. Then `NoteNotInvoiceable`, nothing
 * written.
 */
export async function saveInvoiceOn(
  tx: Tx,
  save: DocumentSave<'invoice'>,
  snapshots: DocumentSnapshots,
): Promise<RowOf<'invoices'>> {
  const noteId = toNumber(save.header.delivery_note_id);
  if (noteId > 0) {
    const [note] = await tx.listWhere('delivery_notes', 'id', [noteId]);
    const invoiced = await tx.listWhere('invoices', 'delivery_note_id', [noteId]);
    if (note?.status !== 'delivered' || invoiced.length > 0) throw new NoteNotInvoiceable(noteId);
  }
  const invoice = await saveDocumentOn(tx, save, snapshots);
  if (noteId > 0) await tx.update('delivery_notes', noteId, { status: 'invoiced' });
  return invoice;
}

/**
 * Deletes the invoice with its note, discount and meta rows on the caller's
 * unit; its delivery note goes back to "delivered" only when it is
 * "invoiced" now (a draft made "delivered" would count goods never
 * deducted). The stock is not touched.
 */
export async function deleteInvoiceOn(tx: Tx, invoice: Pick<Invoice, 'id' | 'delivery_note_id'>): Promise<void> {
  await tx.remove('invoices', toNumber(invoice.id));
  const noteId = toNumber(invoice.delivery_note_id);
  if (noteId > 0) {
    const note = (await tx.listWhere('delivery_notes', 'id', [noteId])).find((n) => sameId(n.id, noteId));
    if (note?.status === 'invoiced') await tx.update('delivery_notes', noteId, { status: 'delivered' });
  }
}
