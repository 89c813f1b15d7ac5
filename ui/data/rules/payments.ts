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
