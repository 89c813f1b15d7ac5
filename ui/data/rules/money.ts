import { toNumber } from './numbers';

// Money: amounts are REAL in the database; arithmetic rounds to cents and
// comparisons are made in whole cents, never on the binary fractions.

/**
 * Rounds an amount to cents, halves towards positive infinity, on the
 * amount's decimal value: the number is first read to 15 significant digits,
 * which drops the binary noise of the arithmetic that produced it (40.15 × 0.1
 * is 4.015, not 4.01499…), then rounded as a decimal.
 */
export function roundCents(value: number): number {
  if (!Number.isFinite(value)) return value;
  const negative = value < 0;
  const digits = Math.abs(value).toPrecision(15);
  // Amounts of 10^15 and above have no cents to round; tiny ones round to 0.
  if (digits.includes('e')) return Math.abs(value) >= 1 ? value : 0;
  const [whole, fraction = ''] = digits.split('.');
  const frac = fraction.padEnd(3, '0');
  let cents = Number(whole) * 100 + Number(frac.slice(0, 2));
  const rest = frac.slice(2);
  const aboveHalf = rest[0] > '5' || (rest[0] === '5' && /[1-9]/.test(rest.slice(1)));
  const exactlyHalf = rest[0] === '5' && !/[1-9]/.test(rest.slice(1));
  if (aboveHalf || (exactlyHalf && !negative)) cents += 1;
  if (cents === 0) return 0;
  return (negative ? -cents : cents) / 100;
}

/** The amount in whole cents, after rounding: 12.345 gives 1235. */
export function toCents(value: number): number {
  // Most stored amounts are whole cents already: their product by 100 is then
  // that very integer, which the decimal reading below would give too (long
  // lists sum tens of thousands of amounts, and the reading works on text).
  const scaled = value * 100;
  if (Number.isInteger(scaled) && Math.abs(scaled) < 1e15) return scaled === 0 ? 0 : scaled;
  return Math.round(roundCents(value) * 100);
}

/** True when the two amounts are the same to the cent (0.1 + 0.2 and 0.3 are). */
export function sameCents(a: number, b: number): boolean {
  return toCents(a) === toCents(b);
}

/**
 * The sum of the amounts in whole cents, each amount rounded to cents first;
 * anything that is not a number counts 0. 10.10 + 20.20 + 30.30 is 6060 cents,
 * exactly what a cheque of 60.60 holds.
 */
export function sumCents(values: Iterable<unknown>): number {
  let cents = 0;
  for (const value of values) cents += toCents(toNumber(value));
  return cents;
}

/** Whole cents back to an amount: 6060 gives 60.6. */
export function fromCents(cents: number): number {
  return cents === 0 ? 0 : cents / 100;
}

/**
 * Negative, 0 or positive as `a` is below, equal to or above `b`, compared in
 * whole cents; anything that is not a number counts 0. Every "paid",
 * "covered", "remaining" and "exceeds" test goes through this.
 */
export function compareCents(a: unknown, b: unknown): number {
  return Math.sign(toCents(toNumber(a)) - toCents(toNumber(b)));
}

/**
 * The checkout's own rounding of line amounts and of the sale's total: ×100,
 * nearest integer with halves going up, ÷100, without the decimal correction
 * of `roundCents`. So 1 × 1.005 (1.00499… in binary) stores 1.00. Kept apart
 * so that the notes it writes keep the amounts the counter always wrote.
 */
export function roundCheckoutCents(value: number): number {
  const rounded = Math.round(value * 100) / 100;
  return rounded === 0 ? 0 : rounded;
}
