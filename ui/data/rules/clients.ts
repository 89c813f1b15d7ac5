import type { Tx } from '../store/transaction';
import type { RowInput, RowOf } from '../store/types';
import type { ChequeLike, ChequePaymentLike } from './cheques';
import { fromCents, sumCents, toCents } from './money';
import { parseDecimal, sameId, toNumber } from './numbers';
import { adjustClientPaidOn, comparePayments } from './payments';
import { CHEQUE_PENDING } from './vocabulary';

// Clients: what each owes and has paid, the list's filters and tiles, the
// client form's save, and the client's invoice notes and direct payments.
// Every figure is decided in whole cents.

type Client = RowOf<'clients'>;
type Invoice = RowOf<'invoices'>;
type Cheque = RowOf<'cheques'>;
type ChequePayment = RowOf<'cheque_payments'>;
type ClientPayment = RowOf<'client_payments'>;

type Rows<T> = readonly (T | null | undefined)[] | null | undefined;

/** A stored id as a map key; undefined for a missing or non-numeric id (which matches nothing). */
function idKey(value: unknown): number | undefined {
  if (value === null || value === undefined || value === '') return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/**
 * Every client's unpaid cheque debt, in cents, read in one pass over the
 * cheques and their versements: for each client, the same figure as
 * `clientChequeDebt` gives (pending cheques in any case, each counted at
 * its amount less its versements, never below 0).
 */
export function chequeDebtCentsByClient(cheques: Rows<ChequeLike>, payments: Rows<ChequePaymentLike>) {
  const paid = new Map<number, number>();
  for (const p of payments ?? []) {
    const key = idKey(p?.cheque_id);
    if (key !== undefined) paid.set(key, (paid.get(key) ?? 0) + toCents(toNumber(p?.amount)));
  }
  const debts = new Map<number, number>();
  for (const cheque of cheques ?? []) {
    const client = idKey(cheque?.client_id);
    if (!cheque || client === undefined) continue;
    if (text(cheque.status).toLowerCase() !== CHEQUE_PENDING) continue;
    const chequeKey = idKey(cheque.id);
    const unpaid = toCents(toNumber(cheque.amount)) - (chequeKey === undefined ? 0 : (paid.get(chequeKey) ?? 0));
    debts.set(client, (debts.get(client) ?? 0) + Math.max(0, unpaid));
  }
  return debts;
}

/** A client's figures, in cents: what it owes in all, has paid, its balance, cheque debt and remaining. */
export interface ClientFigures {
  total: number;
  paid: number;
  /** max(0, total − paid). */
  balance: number;
  chequeDebt: number;
  /** balance + cheque debt: the client is settled when it is 0. */
  remaining: number;
}

/** The figures of the client given its cheque debt in cents. */
export function clientFigures(client: Partial<Client> | null | undefined, chequeDebt: number): ClientFigures {
  const total = toCents(toNumber(client?.total_amount));
  const paid = toCents(toNumber(client?.paid_amount));
  const balance = Math.max(0, total - paid);
  return { total, paid, balance, chequeDebt, remaining: balance + chequeDebt };
}

/** Words with a capital first letter each: "virement bancaire" → "Virement Bancaire". */
export function capitalizeWords(value: unknown): string {
  return text(value).replace(/(^|\s)(\S)/gu, (_m, space: string, first: string) => space + first.toUpperCase());
}

/** The text with a capital first letter: "virement bancaire" → "Virement bancaire". */
export function capitalizeFirst(value: unknown): string {
  const s = text(value);
  return s.charAt(0).toUpperCase() + s.slice(1);
}

/** The rows the clients screen reads, each list empty when its read failed. */
export interface ClientLists {
  clients: readonly Client[];
  invoices: readonly Partial<Invoice>[];
  cheques: readonly Partial<Cheque>[];
  chequePayments: readonly Partial<ChequePayment>[];
  methods: readonly Partial<RowOf<'client_payment_methods'>>[];
  extras: readonly Partial<RowOf<'client_extra'>>[];
}

/** One line of the clients list. */
export interface ClientRow {
  client: Client;
  figures: ClientFigures;
  /** The greatest dated invoice's `issue_date`, or undefined. */
  lastInvoice: string | undefined;
  hasCheques: boolean;
  /** The method of the client's last method row, "" when none. */
  method: string;
  /** True when a method row names the client (even with an empty method). */
  hasMethodRow: boolean;
  ice: string;
  ifTax: string;
  /** The client's name, e-mail, phone and products, lower-cased, for the search. */
  searchText: string[];
}

/** Per client id, a value from the rows naming it; a later row overwrites an earlier one. */
function lastByClient<R extends { client_id?: unknown }, V>(rows: readonly R[], value: (row: R) => V): Map<number, V> {
  const map = new Map<number, V>();
  for (const row of rows) {
    const key = idKey(row?.client_id);
    if (key !== undefined) map.set(key, value(row));
  }
  return map;
}

/**
 * The clients list, highest id first, each client with its figures and what
 * the table shows of it. The cheques and versements are grouped once here,
 * so the list costs one pass over each table whatever the number of clients.
 */
export function clientRows(lists: ClientLists): ClientRow[] {
  const lastInvoice = new Map<number, string>();
  for (const invoice of lists.invoices) {
    const key = idKey(invoice?.client_id);
    const date = text(invoice?.issue_date);
    if (key === undefined || date === '') continue;
    const seen = lastInvoice.get(key);
    if (seen === undefined || date > seen) lastInvoice.set(key, date);
  }
  const withCheques = new Set<number>();
  for (const cheque of lists.cheques) {
    const key = idKey(cheque?.client_id);
    if (key !== undefined) withCheques.add(key);
  }
  const debts = chequeDebtCentsByClient(lists.cheques, lists.chequePayments);
  const methods = lastByClient(lists.methods, (row) => text(row.method));
  const extras = lastByClient(lists.extras, (row) => ({ ice: text(row.ice), ifTax: text(row.if_tax) }));

  return [...lists.clients]
    .sort((a, b) => toNumber(b.id) - toNumber(a.id))
    .map((client) => {
      const key = idKey(client.id);
      const find = <V>(map: Map<number, V>) => (key === undefined ? undefined : map.get(key));
      return {
        client,
        figures: clientFigures(client, find(debts) ?? 0),
        lastInvoice: find(lastInvoice),
        hasCheques: key !== undefined && withCheques.has(key),
        method: find(methods) ?? '',
        hasMethodRow: find(methods) !== undefined,
        ice: find(extras)?.ice ?? '',
        ifTax: find(extras)?.ifTax ?? '',
        searchText: [client.name, client.email, client.phone, client.products].map((v) => text(v).toLowerCase()),
      };
    });
}

export type ClientStatusFilter = 'all' | 'restant' | 'solde';

/** "restant": something remains due; "solde": nothing does; "all": every client. */
export function filterClients(rows: readonly ClientRow[], status: ClientStatusFilter): readonly ClientRow[] {
  if (status === 'restant') return rows.filter((r) => r.figures.remaining > 0);
  if (status === 'solde') return rows.filter((r) => r.figures.remaining <= 0);
  return rows;
}

/** The clients whose name, e-mail, phone or products contain the search, lower-cased but not trimmed. */
export function searchClients(rows: readonly ClientRow[], search: string): readonly ClientRow[] {
  const needle = search.toLowerCase();
  if (needle === '') return rows;
  return rows.filter((r) => r.searchText.some((field) => field.includes(needle)));
}

/** The four tiles over the rows given: total due, paid, pending cheques and remaining, as amounts. */
export function clientTiles(rows: readonly ClientRow[]) {
  let total = 0;
  let paid = 0;
  let cheques = 0;
  let remaining = 0;
  for (const { figures } of rows) {
    total += figures.total;
    paid += figures.paid;
    cheques += figures.chequeDebt;
    remaining += figures.remaining;
  }
  return {
    total: fromCents(total),
    paid: fromCents(paid),
    cheques: fromCents(cheques),
    remaining: fromCents(remaining),
  };
}

/** True when the client pays by cheque: its method is "chèque", or it has none and has cheques. */
export function paysByCheque(row: Pick<ClientRow, 'method' | 'hasCheques'>): boolean {
  const method = row.method.toLowerCase();
  return method === 'chèque' || (method === '' && row.hasCheques);
}

/** A calendar date as stored: "2025-01-05", a day that exists. */
export function isCalendarDate(value: string): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!m) return false;
  const day = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return day.getUTCMonth() === Number(m[2]) - 1 && day.getUTCDate() === Number(m[3]);
}

/** What the client form gives to save. */
export interface ClientForm {
  name: string;
  phone: string;
  email: string;
  address: string;
  ice: string;
  ifTax: string;
  total: string;
  paid: string;
  method: string;
  paidDate: string;
}

/** The fields of the `clients` row: texts as typed, amounts as numbers, the paid date trimmed. */
export function clientFields(form: ClientForm): RowInput<'clients'> {
  return {
    name: form.name,
    address: form.address,
    phone: form.phone,
    email: form.email,
    total_amount: toNumber(form.total),
    paid_amount: toNumber(form.paid),
    paid_date: form.paidDate.trim(),
  };
}

/** The last row naming the client (the one the screens show), or undefined. */
function lastRowOf<R extends { id: number }>(rows: readonly R[], column: keyof R, value: unknown): R | undefined {
  let found: R | undefined;
  for (const row of rows) if (sameId(row[column], value)) found = row;
  return found;
}

/**
 * Saves the client with its extra row (ICE, IF) and its method row as one
 * unit. A new client is stamped with `today` as its added date; an edit
 * never changes it. The method row is written only when a method is chosen:
 * the client's row is updated when the loaded list had one, else a row is
 * created. The client's id.
 */
export async function saveClientOn(
  tx: Tx,
  save: { editingId: number | null; form: ClientForm; hadMethodRow: boolean; today: string },
): Promise<number> {
  const { form } = save;
  const paidDate = form.paidDate.trim();
  if (paidDate !== '' && !isCalendarDate(paidDate)) throw new Error(`not a calendar date: ${paidDate}`);
  const fields = clientFields(form);
  let id: number;
  if (save.editingId !== null) {
    await tx.update('clients', save.editingId, fields);
    id = save.editingId;
  } else {
    const created = await tx.create('clients', { ...fields, added_date: save.today });
    id = toNumber(created?.id);
  }
  if (id === 0) return 0;

  const extra = { ice: form.ice.trim(), if_tax: form.ifTax.trim() };
  const extraRow = lastRowOf(await tx.listWhere('client_extra', 'client_id', [id]), 'client_id', id);
  if (extraRow) await tx.update('client_extra', extraRow.id, extra);
  else await tx.create('client_extra', { client_id: id, ...extra });

  const method = form.method.trim();
  if (method !== '') {
    const methodRow = save.hadMethodRow
      ? lastRowOf(await tx.listWhere('client_payment_methods', 'client_id', [id]), 'client_id', id)
      : undefined;
    if (methodRow) await tx.update('client_payment_methods', methodRow.id, { method });
    else await tx.create('client_payment_methods', { client_id: id, method });
  }
  return id;
}

// ------------------------------------------------------- invoice history

/** The client's invoices, highest id first. */
export function invoicesOfClient(invoices: readonly Invoice[], clientId: unknown): Invoice[] {
  return invoices.filter((i) => sameId(i.client_id, clientId)).sort((a, b) => toNumber(b.id) - toNumber(a.id));
}

/** The invoices whose status is exactly the one chosen, or all of them. */
export function invoicesWithStatus(invoices: readonly Invoice[], status: string): readonly Invoice[] {
  return status === 'all' ? invoices : invoices.filter((i) => i.status === status);
}

/** The sum of the invoices' totals, to the cent. */
export function invoicesTotal(invoices: readonly Partial<Invoice>[]): number {
  return fromCents(sumCents(invoices.map((i) => i.total_amount)));
}

/** Invoice id → its note, a later row overwriting an earlier one. */
export function notesByInvoice(rows: readonly Partial<RowOf<'invoice_note'>>[]): Map<number, string> {
  const map = new Map<number, string>();
  for (const row of rows) {
    const key = idKey(row?.invoice_id);
    if (key !== undefined) map.set(key, text(row.notes));
  }
  return map;
}

/**
 * What saving the note editor writes: the trimmed text, or "" to clear a
 * note that was there; undefined when an empty text meets no note (nothing
 * to write).
 */
export function noteToWrite(typed: string, current: string | undefined): string | undefined {
  const notes = typed.trim();
  if (notes !== '') return notes;
  return current ? '' : undefined;
}

/** Writes the invoice's note: its note row is updated (the last one, which the screens show), else created. */
export async function saveInvoiceNoteOn(tx: Tx, invoiceId: number, notes: string): Promise<void> {
  const row = lastRowOf(await tx.listWhere('invoice_note', 'invoice_id', [invoiceId]), 'invoice_id', invoiceId);
  if (row) await tx.update('invoice_note', row.id, { notes });
  else if (notes !== '') await tx.create('invoice_note', { invoice_id: invoiceId, notes });
}

// ------------------------------------------------------- client payments

/** One line of a client's payment list: a direct payment or a versement on one of its cheques. */
export interface PaymentEntry {
  key: string;
  id: number;
  kind: 'direct' | 'cheque';
  date: string | null;
  created_at: string | null;
  method: string | null;
  amount: number;
  payment?: ClientPayment;
  note?: string | null;
  chequeNumber?: string | null;
}

/**
 * The client's direct payments and its cheques' versements, in stored
 * order, and the two merged newest first (`comparePayments`, the only sort:
 * a long history sorts once); the versements of other clients' cheques are
 * left out.
 */
export function clientPayments(
  clientId: unknown,
  payments: readonly ClientPayment[],
  cheques: readonly Cheque[],
  chequePayments: readonly ChequePayment[],
) {
  const direct = payments.filter((p) => sameId(p.client_id, clientId));
  const ownCheques = new Map<number, Cheque>();
  for (const cheque of cheques) {
    const key = idKey(cheque.id);
    if (key !== undefined && sameId(cheque.client_id, clientId)) ownCheques.set(key, cheque);
  }
  const versements = chequePayments.filter((p) => {
    const key = idKey(p.cheque_id);
    return key !== undefined && ownCheques.has(key);
  });
  const entries: PaymentEntry[] = [
    ...direct.map((p): PaymentEntry => ({
      key: `p${p.id}`,
      id: toNumber(p.id),
      kind: 'direct',
      date: p.date,
      created_at: p.created_at,
      method: p.method,
      amount: toNumber(p.amount),
      payment: p,
    })),
    ...versements.map((p): PaymentEntry => ({
      key: `c${p.id}`,
      id: toNumber(p.id),
      kind: 'cheque',
      date: p.date,
      created_at: p.created_at,
      method: p.method,
      amount: toNumber(p.amount),
      note: p.note,
      chequeNumber: ownCheques.get(Number(p.cheque_id))?.cheque_number ?? null,
    })),
  ].sort(comparePayments);
  return {
    direct,
    versements,
    entries,
    chequeDebt: fromCents(chequeDebtCentsByClient(cheques, chequePayments).get(idKey(clientId) ?? NaN) ?? 0),
    versementsTotal: fromCents(sumCents(versements.map((p) => p.amount))),
  };
}

/** The typed amount of a payment, to the cent; undefined when empty, not a number, or not above 0. */
export function paymentAmount(typed: string): number | undefined {
  const value = parseDecimal(typed);
  if (value === undefined) return undefined;
  const cents = toCents(value);
  return cents > 0 ? fromCents(cents) : undefined;
}

/**
 * Records a direct payment of the client and raises its paid amount by as
 * much, as one unit. Fails, writing nothing, when no client has the id.
 */
export async function recordClientPaymentOn(
  tx: Tx,
  payment: { clientId: number; amount: number; date: string; method: string; createdAt: string },
): Promise<ClientPayment> {
  if (!isCalendarDate(payment.date)) throw new Error(`not a calendar date: ${payment.date}`);
  const row = await tx.create('client_payments', {
    client_id: payment.clientId,
    amount: payment.amount,
    date: payment.date,
    method: payment.method,
    created_at: payment.createdAt,
  });
  if (!(await adjustClientPaidOn(tx, payment.clientId, payment.amount)))
    throw new Error(`no client ${payment.clientId} to credit`);
  return row;
}

/**
 * Deletes a direct payment and takes its amount, as stored, back from its
 * client's paid amount (never below 0), as one unit. False when the payment
 * is gone already.
 */
export async function removeClientPaymentOn(tx: Tx, paymentId: number): Promise<boolean> {
  const row = (await tx.listWhere('client_payments', 'id', [paymentId])).find((p) => sameId(p.id, paymentId));
  if (!row) return false;
  await tx.remove('client_payments', row.id);
  await adjustClientPaidOn(tx, row.client_id, -toNumber(row.amount));
  return true;
}
