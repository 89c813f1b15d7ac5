import type { Tx } from '../store/transaction';
import type { RowOf } from '../store/types';
import { computeDocumentTotals, computeRemise, parseLineItems, type StoredLine } from './documents';
import { rowsToStore, type EditorRow } from './documentEditor';
import { saveDocumentOn, type DocumentSave, type DocumentSnapshots } from './documentSave';
import { roundTo6, sameId, toNumber } from './numbers';
import { availableQuantity, type StockItem } from './stock';
import { deductStockOn, restoreStockOn } from './stockMoves';
import { textIsolate } from './isolates';

// Delivery notes: the list's order, the stock check that refuses a delivery,
// and the units that move stock with the note (save, status change, delete).
// Each unit reads what decides inside it, so that a check and its writes see
// the same quantities.

type Note = Partial<RowOf<'delivery_notes'>>;
type Client = Partial<RowOf<'clients'>>;

const STATUS_RANK: Readonly<Record<string, number>> = { delivered: 0, invoiced: 1, draft: 2 };
const rank = (status: unknown) =>
  typeof status === 'string' && Object.prototype.hasOwnProperty.call(STATUS_RANK, status) ? STATUS_RANK[status] : 3;

/**
 * The list's rows: delivered, then invoiced, then drafts, then any other
 * status, each group highest id first; of the status unless "all", holding
 * the search in the number or the client's name or e-mail (lower-cased).
 */
export function deliveryListRows<T extends Note>(
  notes: readonly T[],
  clients: readonly Client[],
  search: string,
  status: string,
): T[] {
  const q = search.toLowerCase();
  const low = (v: unknown) => (v === null || v === undefined ? '' : String(v)).toLowerCase();
  const byId = new Map(clients.map((c) => [toNumber(c.id), c]));
  return notes
    .filter((n) => status === 'all' || n.status === status)
    .filter((n) => {
      if (q === '') return true;
      const client = byId.get(toNumber(n.client_id));
      return low(n.delivery_number).includes(q) || low(client?.name).includes(q) || low(client?.email).includes(q);
    })
    .sort((a, b) => rank(a.status) - rank(b.status) || toNumber(b.id) - toNumber(a.id));
}

/** The ids of the notes some invoice refers to, as numbers: one pass over the invoices. */
export function referencedNoteIds(invoices: readonly { delivery_note_id?: unknown }[]): Set<number> {
  const ids = new Set<number>();
  for (const invoice of invoices) {
    const id = toNumber(invoice.delivery_note_id);
    if (id > 0) ids.add(id);
  }
  return ids;
}

/** True when the note counts as invoiced: its own mark, or an invoice that refers to it. */
export function isInvoicedNote(note: Note, referenced: ReadonlySet<number>): boolean {
  return note.status === 'invoiced' || referenced.has(toNumber(note.id));
}

/** A product asked above its stock, over all the lines that name it. */
export interface ShortLine {
  /** The position, among the lines checked, of the first line of the product. */
  index: number;
  name: string;
  /** The total asked over the product's lines. */
  requested: number;
  available: number;
}

/**
 * The products whose lines together ask more than their stock (0 for a
 * product gone), in the order of their first line, each once with the total
 * of its lines: two lines of one product are added, so that a delivery never
 * takes out more than the stock holds.
 */
export function shortLines(
  lines: readonly (StoredLine | null | undefined)[],
  items: readonly (StockItem | null | undefined)[],
): ShortLine[] {
  const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));
  const byProduct = new Map<number, ShortLine>();
  lines.forEach((line, index) => {
    if (!line || !(toNumber(line.article_id) > 0)) return;
    const quantity = toNumber(line.quantity);
    const product = byProduct.get(toNumber(line.article_id));
    // Only what moves is added (a line of 0 or less moves nothing); a lone line keeps its number as written.
    if (product) product.requested = roundTo6(Math.max(0, product.requested) + (quantity > 0 ? quantity : 0));
    else
      byProduct.set(toNumber(line.article_id), {
        index,
        name: text(line.article_name) || text(line.description),
        requested: quantity,
        available: availableQuantity(line, items),
      });
  });
  return [...byProduct.values()].filter((s) => s.requested > s.available);
}

type Translate = (key: string, vars?: Record<string, string | number>) => string;

/**
 * The refusal of a delivery or a sale above the stock: the prefix, one line
 * per short product with its raw numbers (2.5 rather than 2,5), the suffix.
 */
export function stockShortMessage(
  t: Translate,
  short: readonly Pick<ShortLine, 'name' | 'requested' | 'available'>[],
): string {
  const lines = short.map((s) =>
    t('bl.stock_error_line', { name: textIsolate(s.name), requested: s.requested, available: s.available }),
  );
  return `${t('bl.stock_error_prefix')}${lines.join('\n')}${t('bl.stock_error_suffix')}`;
}

/** A delivery refused for lack of stock; nothing was written. */
export class StockShortage extends Error {
  constructor(readonly short: ShortLine[]) {
    super('stock shortage');
    this.name = 'StockShortage';
  }
}

/** A note an invoice refers to (or marked invoiced): it can neither be deleted nor change status. */
export class LinkedDeliveryNote extends Error {
  constructor() {
    super('delivery note linked to an invoice');
    this.name = 'LinkedDeliveryNote';
  }
}

/** The products of the lines, read inside the unit (only those). */
async function itemsOf(tx: Tx, lines: readonly (StoredLine | null | undefined)[]): Promise<RowOf<'inventory_items'>[]> {
  const ids = [...new Set(lines.map((l) => toNumber(l?.article_id)).filter((id) => id > 0))];
  return ids.length === 0 ? [] : tx.listWhere('inventory_items', 'id', ids);
}

/** Refuses the lines when one is above its stock as stored now. */
async function checkStockOn(tx: Tx, lines: readonly (StoredLine | null | undefined)[]): Promise<void> {
  const short = shortLines(lines, await itemsOf(tx, lines));
  if (short.length > 0) throw new StockShortage(short);
}

export interface DeliveryNoteForm {
  number: string;
  proposedNumber: string;
  clientId: number;
  issueDate: string;
  status: string;
  rows: readonly EditorRow[];
  discount: number;
  vatRate: number;
}

/** The document save of the editor's form: the rows with a product, TOTAL TTC, the discount applied. */
export function deliveryNoteSave(form: DeliveryNoteForm): DocumentSave<'delivery_note'> {
  const lines = rowsToStore(form.rows);
  const totals = computeDocumentTotals(lines, form.discount, form.vatRate);
  return {
    kind: 'delivery_note',
    number: form.number,
    proposedNumber: form.proposedNumber,
    header: {
      client_id: form.clientId,
      issue_date: form.issueDate,
      status: form.status,
      line_items: JSON.stringify(lines),
      total_amount: totals.totalTtc,
    },
    vatRate: form.vatRate,
    remise: computeRemise(totals.subtotal, form.discount),
  };
}

/**
 * Saves a new note on the caller's unit. Unless it is a draft, its lines are
 * first checked against the stock read inside the unit (`StockShortage`),
 * then taken out of stock dated the issue date, with the note: never a
 * delivered note without its deduction.
 */
export async function saveDeliveryNoteOn(
  tx: Tx,
  save: DocumentSave<'delivery_note'>,
  snapshots: DocumentSnapshots,
): Promise<RowOf<'delivery_notes'>> {
  const lines = parseLineItems(save.header);
  const delivers = save.header.status !== 'draft';
  if (delivers) await checkStockOn(tx, lines);
  // The document and the deduction depend on nothing of each other: both are
  // sent at once, and the unit keeps all of them or none.
  const [note] = await Promise.all([
    saveDocumentOn(tx, save, snapshots),
    delivers ? deductStockOn(tx, lines, String(save.header.issue_date ?? '')) : undefined,
  ]);
  return note;
}

/** The note of that id and whether an invoice refers to it, read inside the unit. */
async function readNoteOn(tx: Tx, noteId: number): Promise<{ note: RowOf<'delivery_notes'>; linked: boolean }> {
  const [[note], invoices] = await Promise.all([
    tx.listWhere('delivery_notes', 'id', [noteId]),
    tx.listWhere('invoices', 'delivery_note_id', [noteId]),
  ]);
  if (!note) throw new Error(`delivery note ${noteId} not found`);
  const linked = note.status === 'invoiced' || invoices.some((i) => sameId(i.delivery_note_id, noteId));
  return { note, linked };
}

/**
 * Moves the note to "delivered" or "draft" on the caller's unit, with its
 * stock: into "delivered" the lines are checked against the stock as stored
 * now and deducted dated the note's issue date (`today` when it has none);
 * out of "delivered" into "draft" they are put back dated `today`. A note
 * of another status taken to draft moves nothing. An invoiced note is
 * refused (`LinkedDeliveryNote`). The stored status before the change.
 */
export async function changeDeliveryStatusOn(
  tx: Tx,
  noteId: number,
  next: 'delivered' | 'draft',
  today: string,
): Promise<string> {
  const { note, linked } = await readNoteOn(tx, noteId);
  if (linked) throw new LinkedDeliveryNote();
  const previous = String(note.status ?? '');
  if (previous === next) return previous;
  const lines = parseLineItems(note);
  if (next === 'delivered') await checkStockOn(tx, lines);
  // The status and the stock are sent together; the unit keeps all or none.
  const status = tx.update('delivery_notes', noteId, { status: next });
  let stock: Promise<void> | undefined;
  if (next === 'delivered') {
    const issued = typeof note.issue_date === 'string' && note.issue_date !== '' ? note.issue_date : today;
    stock = deductStockOn(tx, lines, issued);
  } else if (previous === 'delivered') {
    stock = restoreStockOn(tx, lines, today);
  }
  await Promise.all([status, stock]);
  return previous;
}

/**
 * Deletes the note (its meta and discount rows first) on the caller's unit;
 * a delivered note's lines go back into stock dated `today`. A note an
 * invoice refers to is refused (`LinkedDeliveryNote`), checked again here.
 */
export async function deleteDeliveryNoteOn(tx: Tx, noteId: number, today: string): Promise<void> {
  const { note, linked } = await readNoteOn(tx, noteId);
  if (linked) throw new LinkedDeliveryNote();
  await tx.remove('delivery_notes', noteId);
  if (note.status === 'delivered') await restoreStockOn(tx, parseLineItems(note), today);
}
