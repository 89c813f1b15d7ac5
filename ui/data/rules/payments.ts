import type { Tx } from '../store/transaction';
import { fromCents, toCents } from './money';
import { toNumber } from './numbers';

export interface PaymentLike {
  id?: unknown;
  date?: unknown;
  created_at?: unknown;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/**
 * The order of payments, newest first: the later date, then the later
 * `created_at`, then the higher id. For `Array.prototype.sort`.
 */
export function comparePayments(a: PaymentLike | null | undefined, b: PaymentLike | null | undefined): number {
  const byDate = text(b?.date).localeCompare(text(a?.date));
  if (byDate !== 0) return byDate;
  const byCreation = text(b?.created_at).localeCompare(text(a?.created_at));
  if (byCreation !== 0) return byCreation;
  return Math.sign(toNumber(b?.id) - toNumber(a?.id)) || 0;
}

/**
 * Moves the client's `paid_amount` by `delta` (a payment recorded: positive;
 * taken back: negative), never below 0, from the value stored when the unit
 * runs rather than from a figure read earlier. Nothing for client 0, a
 * missing id or a change of less than a cent. True when a client row moved.
 * Direct payments and cheque versements both move the paid amount this way.
 */
export async function adjustClientPaidOn(tx: Tx, clientId: unknown, delta: unknown): Promise<boolean> {
  if (clientId === null || clientId === undefined || clientId === '') return false;
  const id = Number(clientId);
  if (!Number.isFinite(id) || id === 0) return false;
  const cents = toCents(toNumber(delta));
  if (cents === 0) return false;
  return tx.adjustNumber('clients', id, 'paid_amount', fromCents(cents), { atLeastZero: true });
}
