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
  return Math.round(roundCents(value) * 100);
}

/** True when the two amounts are the same to the cent (0.1 + 0.2 and 0.3 are). */
export function sameCents(a: number, b: number): boolean {
  return toCents(a) === toCents(b);
}
