import { localDateText, parseStoredDate } from './dates';
import { fromCents, sumCents, toCents } from './money';
import { sameId, toNumber } from './numbers';
import { CHEQUE_PENDING } from './vocabulary';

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
