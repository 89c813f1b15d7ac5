import type { Tx } from '../store/transaction';
import type { RowInput } from '../store/types';
import { localDateText, parseStoredDate } from './dates';
import { fromCents, sumCents, toCents } from './money';
import { parseDecimal, sameId, toNumber } from './numbers';
import { adjustClientPaidOn } from './payments';
import { CHEQUE_CASHED, CHEQUE_PENDING, CHEQUE_REJECTED } from './vocabulary';

// Cheques: what was paid on them, what their clients still owe on them, and
// when they fall due. Sums and debts are counted in whole cents.

/** The columns of a cheque that these rules read (`payment_delay_days` comes with the schema repair). */
export interface ChequeLike {
  id?: unknown;
  client_id?: unknown;
  amount?: unknown;
  date?: unknown;
  status?: unknown;
  payment_delay_days?: unknown;
}

export interface ChequePaymentLike {
  cheque_id?: unknown;
  amount?: unknown;
}

function paidCents(chequeId: unknown, payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined) {
  return sumCents((payments ?? []).filter((p) => sameId(p?.cheque_id, chequeId)).map((p) => p?.amount));
}

/** The sum paid on the cheque by its versements. */
export function chequePaidSum(
  chequeId: unknown,
  payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined,
): number {
  return fromCents(paidCents(chequeId, payments));
}

/**
 * What the client still owes on its pending cheques ("en attente", in any
 * case): for each, its amount less what was paid on it, never below 0.
 * Cashed and rejected cheques count nothing.
 */
export function clientChequeDebt(
  clientId: unknown,
  cheques: readonly (ChequeLike | null | undefined)[] | null | undefined,
  payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined,
): number {
  let cents = 0;
  for (const cheque of cheques ?? []) {
    if (!cheque || !sameId(cheque.client_id, clientId)) continue;
    if (String(cheque.status ?? '').toLowerCase() !== CHEQUE_PENDING) continue;
    cents += Math.max(0, toCents(toNumber(cheque.amount)) - paidCents(cheque.id, payments));
  }
  return fromCents(cents);
}

/** The client's balance: its unpaid invoices total, never below 0, plus its cheque debt. */
export function clientRemaining(
  client: { id?: unknown; total_amount?: unknown; paid_amount?: unknown } | null | undefined,
  cheques: readonly (ChequeLike | null | undefined)[] | null | undefined,
  payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined,
): number {
  if (!client) return 0;
  const own = Math.max(0, toCents(toNumber(client.total_amount)) - toCents(toNumber(client.paid_amount)));
  return fromCents(own + toCents(clientChequeDebt(client.id, cheques, payments)));
}

/** The local midnight of the cheque's due day: its date plus its delay in whole calendar days. */
function dueDay(cheque: ChequeLike | null | undefined): Date | undefined {
  if (!cheque) return undefined;
  const delay = toNumber(cheque.payment_delay_days ?? 0);
  if (cheque.date === null || cheque.date === undefined || cheque.date === '') return undefined;
  if (!Number.isFinite(delay) || delay <= 0) return undefined;
  const start = parseStoredDate(String(cheque.date));
  if (Number.isNaN(start.getTime())) return undefined;
  // Calendar arithmetic on the local day, never milliseconds: a day across a
  // change of the clocks is 23 or 25 hours long.
  const due = new Date(2000, 0, 1);
  due.setFullYear(start.getFullYear(), start.getMonth(), start.getDate() + Math.trunc(delay));
  return Number.isNaN(due.getTime()) ? undefined : due;
}

/** The due date ("2025-03-02") of a cheque with a date and a positive delay; undefined otherwise. */
export function chequeDueDate(cheque: ChequeLike | null | undefined): string | undefined {
  const due = dueDay(cheque);
  return due ? localDateText(due) : undefined;
}

/**
 * True for a cheque still "en attente" (exactly so) whose due day has come:
 * it is due all day long from its local due date onwards.
 */
export function isChequeDue(cheque: ChequeLike | null | undefined, now: Date = new Date()): boolean {
  if (!cheque || cheque.status !== CHEQUE_PENDING) return false;
  const due = dueDay(cheque);
  if (!due) return false;
  const today = new Date(2000, 0, 1);
  today.setFullYear(now.getFullYear(), now.getMonth(), now.getDate());
  return due.getTime() <= today.getTime();
}

/** What is left to pay on the cheque: its amount less its versements, in cents, never below 0. */
export function chequeRemaining(
  cheque: ChequeLike | null | undefined,
  payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined,
): number {
  if (!cheque) return 0;
  return fromCents(Math.max(0, toCents(toNumber(cheque.amount)) - paidCents(cheque.id, payments)));
}

/** True when the versements cover the cheque: what they paid, in cents, reaches its amount. */
export function isChequeCovered(
  cheque: ChequeLike | null | undefined,
  payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined,
): boolean {
  if (!cheque) return false;
  return paidCents(cheque.id, payments) >= toCents(toNumber(cheque.amount));
}

/**
 * The status the cheque takes over its versements: "encaissé" once they
 * cover it, back to "en attente" when an "encaissé" cheque is no longer
 * covered, otherwise its own status. A cheque of 0 or less keeps its status.
 */
export function chequeStatusOver(
  cheque: ChequeLike | null | undefined,
  payments: readonly (ChequePaymentLike | null | undefined)[] | null | undefined,
): string {
  const status = cheque?.status === null || cheque?.status === undefined ? '' : String(cheque.status);
  if (!cheque || toCents(toNumber(cheque.amount)) <= 0) return status;
  if (isChequeCovered(cheque, payments)) return CHEQUE_CASHED;
  if (status === CHEQUE_CASHED) return CHEQUE_PENDING;
  return status;
}

/** Slack allowed above the remaining when a versement is typed (a typed 600.0005 on 600 left passes). */
export const VERSEMENT_TOLERANCE = 0.001;

/** The typed versement checked against what remains: its amount to the cent, or why it is refused. */
export function versementAmount(
  typed: string,
  remaining: number,
): { amount: number } | { error: 'invalid' } | { error: 'exceeds' } {
  const value = parseDecimal(typed) ?? 0;
  if (!(value > 0)) return { error: 'invalid' };
  if (value > remaining + VERSEMENT_TOLERANCE) return { error: 'exceeds' };
  // The tolerance lets a fraction of a cent above the remaining through; what is stored never exceeds it.
  const cents = Math.min(toCents(value), toCents(remaining));
  if (cents <= 0) return { error: 'invalid' };
  return { amount: fromCents(cents) };
}

type ChequeRow = ChequeLike & { id: number; client_id?: unknown; supplier_id?: unknown; cheque_number?: unknown };

async function chequeOn(tx: Tx, chequeId: unknown): Promise<ChequeRow | undefined> {
  const rows = (await tx.listWhere('cheques', 'id', [chequeId])) as ChequeRow[];
  return rows.find((c) => sameId(c.id, chequeId));
}

/**
 * Brings the stored cheque's status in step with its versements, both read
 * inside the unit. `before`, when given, is the status the cheque had before
 * an edit of this unit: the new status is decided against it and written
 * only when it differs from it, so a status chosen in the form stays
 * otherwise. The status now stored; undefined when there is no such cheque.
 */
export async function recomputeChequeStatus(
  tx: Tx,
  chequeId: unknown,
  before?: { status: unknown },
): Promise<string | undefined> {
  const cheque = await chequeOn(tx, chequeId);
  if (!cheque) return undefined;
  const payments = await tx.listWhere('cheque_payments', 'cheque_id', [cheque.id]);
  const base = before ? { ...cheque, status: before.status } : cheque;
  const next = chequeStatusOver(base, payments);
  const stored = cheque.status === null || cheque.status === undefined ? '' : String(cheque.status);
  if (next === String(base.status ?? '')) return stored;
  if (next !== stored) await tx.update('cheques', cheque.id, { status: next });
  return next;
}

/** Thrown when a versement would pay more than the cheque still owes at the time it is written. */
export class VersementExceedsError extends Error {
  constructor(readonly remaining: number) {
    super(`the versement exceeds the ${remaining} left on the cheque`);
  }
}

/**
 * Records a versement on the cheque, brings the cheque's status in step and
 * raises its client's paid amount, as one unit. The remaining is checked
 * again on the rows as stored, so two quick submits cannot over-pay. The
 * cheque's status after.
 */
export async function addChequePaymentOn(
  tx: Tx,
  payment: { chequeId: number; amount: number; date: string; method: string; note: string; createdAt: string },
): Promise<string | undefined> {
  const cheque = await chequeOn(tx, payment.chequeId);
  if (!cheque) throw new Error(`no cheque ${payment.chequeId}`);
  const remaining = chequeRemaining(cheque, await tx.listWhere('cheque_payments', 'cheque_id', [cheque.id]));
  if (payment.amount > remaining + VERSEMENT_TOLERANCE) throw new VersementExceedsError(remaining);
  await tx.create('cheque_payments', {
    cheque_id: cheque.id,
    amount: payment.amount,
    date: payment.date,
    method: payment.method,
    note: payment.note.trim(),
    created_at: payment.createdAt,
  });
  const status = await recomputeChequeStatus(tx, cheque.id);
  await adjustClientPaidOn(tx, cheque.client_id, payment.amount);
  return status;
}

/**
 * Deletes a versement, brings its cheque's status in step and lowers the
 * client's paid amount, as one unit. The cheque's status after; undefined
 * when the versement or its cheque is gone.
 */
export async function removeChequePaymentOn(tx: Tx, paymentId: number): Promise<string | undefined> {
  const payment = (await tx.listWhere('cheque_payments', 'id', [paymentId])).find((p) => sameId(p.id, paymentId));
  if (!payment) return undefined;
  await tx.remove('cheque_payments', payment.id);
  const cheque = await chequeOn(tx, payment.cheque_id);
  if (!cheque) return undefined;
  const status = await recomputeChequeStatus(tx, cheque.id);
  await adjustClientPaidOn(tx, cheque.client_id, -toNumber(payment.amount));
  return status;
}

/** Deletes the cheque with its versements and takes what they paid back from its client, as one unit. */
export async function removeChequeOn(tx: Tx, chequeId: number): Promise<boolean> {
  const cheque = await chequeOn(tx, chequeId);
  if (!cheque) return false;
  const paid = chequePaidSum(cheque.id, await tx.listWhere('cheque_payments', 'cheque_id', [cheque.id]));
  await tx.remove('cheques', cheque.id);
  if (paid > 0) await adjustClientPaidOn(tx, cheque.client_id, -paid);
  return true;
}

/** The stored fields of a cheque as the form gives them. */
export interface ChequeFields {
  client_id: number;
  supplier_id: number;
  cheque_number: string;
  amount: number;
  date: string;
  encaissement_date: string | null;
  payment_delay_days: number;
  status: string;
}

/**
 * Creates the cheque, or updates it and then brings its status in step with
 * its versements (decided against its status before the edit) and, when its
 * client changed, moves what they paid from the old client to the new one;
 * all as one unit. The cheque's id.
 */
export async function saveChequeOn(tx: Tx, save: { editingId: number | null; fields: ChequeFields }): Promise<number> {
  // `payment_delay_days` is added to the table by the schema repair, after the migrations.
  const fields = save.fields as unknown as RowInput<'cheques'>;
  if (save.editingId === null) return (await tx.create('cheques', fields)).id;
  const before = await chequeOn(tx, save.editingId);
  if (!before) throw new Error(`no cheque ${save.editingId}`);
  await tx.update('cheques', before.id, fields);
  await recomputeChequeStatus(tx, before.id, { status: before.status });
  if (!sameId(before.client_id, save.fields.client_id)) {
    const paid = chequePaidSum(before.id, await tx.listWhere('cheque_payments', 'cheque_id', [before.id]));
    if (paid > 0) {
      await adjustClientPaidOn(tx, before.client_id, -paid);
      await adjustClientPaidOn(tx, save.fields.client_id, paid);
    }
  }
  return before.id;
}

type Named = { id?: unknown; name?: unknown };
const lower = (v: unknown) => (v === null || v === undefined ? '' : String(v)).toLowerCase();

/**
 * The cheques whose number, status, date, client name or recipient name
 * holds the search text (any letter case), highest id first.
 */
export function searchCheques<C extends ChequeLike & { supplier_id?: unknown; cheque_number?: unknown }>(
  cheques: readonly C[],
  search: string,
  clients: readonly Named[],
  suppliers: readonly Named[],
): C[] {
  const q = search.toLowerCase();
  const nameIn = (rows: readonly Named[], id: unknown) => {
    const row = rows.find((r) => sameId(r.id, id));
    return row ? lower(row.name) : '';
  };
  const hit = (c: C) =>
    q === '' ||
    [
      lower(c.cheque_number),
      lower(c.status),
      lower(c.date),
      nameIn(clients, c.client_id),
      nameIn(suppliers, c.supplier_id),
    ].some((field) => field.includes(q));
  return cheques.filter(hit).sort((a, b) => toNumber(b.id) - toNumber(a.id));
}

/** The sums of all cheques and of those exactly "en attente", "encaissé" and "rejeté", in cents. */
export function chequeTiles(cheques: readonly ChequeLike[]) {
  const sum = (status?: string) =>
    sumCents(cheques.filter((c) => status === undefined || c.status === status).map((c) => c.amount));
  return {
    total: fromCents(sum()),
    pending: fromCents(sum(CHEQUE_PENDING)),
    encashed: fromCents(sum(CHEQUE_CASHED)),
    rejected: fromCents(sum(CHEQUE_REJECTED)),
  };
}

/** The whole text is an e-mail: non-blank characters without "@", "@", such characters, a dot, such characters. */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/**
 * Why a quick client cannot be created (its fields trimmed first): no name,
 * an e-mail of the wrong form, or a client of the same name or e-mail (any
 * letter case). Undefined when it can.
 */
export function quickClientError(
  form: { name: string; email: string },
  clients: readonly { name?: unknown; email?: unknown }[],
): 'name_required' | 'email_invalid' | 'exists' | undefined {
  const name = form.name.trim();
  const email = form.email.trim();
  if (name === '') return 'name_required';
  if (email !== '' && !EMAIL_PATTERN.test(email)) return 'email_invalid';
  const taken = clients.some(
    (c) => lower(c.name) === name.toLowerCase() || (email !== '' && lower(c.email) === email.toLowerCase()),
  );
  return taken ? 'exists' : undefined;
}
