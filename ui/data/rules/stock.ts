import { toNumber } from './numbers';

/** Low at or below the reorder threshold, out at or below 0. */
export function stockLevel(quantity: unknown, reorder: unknown): { low: boolean; out: boolean } {
  const q = toNumber(quantity);
  return { low: q <= toNumber(reorder), out: q <= 0 };
}
