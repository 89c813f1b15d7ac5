// Reading numbers from stored values and typed text.

/** The value as a number; anything that is not a number counts as 0. */
export function toNumber(value: unknown): number {
  const n = Number(value);
  return Number.isNaN(n) ? 0 : n;
}

/** "12", "-3", "+4", ".5", "007" → numbers; "1,5", "1e3", "1.", "12 000" → undefined. */
export function parseDecimal(text: string | null | undefined): number | undefined {
  const s = String(text ?? '').trim();
  if (s === '' || !/^[+-]?\d*\.?\d+$/.test(s)) return undefined;
  const n = Number(s);
  return Number.isFinite(n) ? n : undefined;
}

/**
 * True when two stored ids name the same row, compared as numbers ("3" and 3
 * do); a missing or non-numeric id matches nothing, not even itself.
 */
export function sameId(a: unknown, b: unknown): boolean {
  if (a === null || a === undefined || a === '' || b === null || b === undefined || b === '') return false;
  const x = Number(a);
  return Number.isFinite(x) && x === Number(b);
}

/** Rounds to 6 decimals, halves away from zero, as the database's ROUND(x, 6) does. */
export function roundTo6(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) >= 1e15) return value;
  const rounded = Number(value.toFixed(6));
  return rounded === 0 ? 0 : rounded;
}
