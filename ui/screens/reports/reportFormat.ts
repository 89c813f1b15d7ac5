import { toCents } from '../../data/rules/money';
import { formatMoney, ltrIsolate } from '../../shell/format';

// The report's own ways of writing figures. Percents are written by hand, not
// with Intl's percent style, which puts a narrow no-break space before "%".

const SUFFIX = ' Dhs';

/** An amount like `formatMoney`, without " Dhs": "1 234,50", isolated. */
export function formatPlainAmount(value: unknown): string {
  const text = formatMoney(value);
  const end = text.lastIndexOf(SUFFIX);
  return text.slice(0, end) + text.slice(end + SUFFIX.length);
}

function percentDigits(x: number): string {
  const n = Number.isFinite(x) ? Math.abs(x) : 0;
  return `${n.toFixed(1).replace('.', ',')} %`;
}

/** 12.345 → "12,3 %" (absolute value, one decimal, comma), isolated. */
export function formatPercent(x: number): string {
  return ltrIsolate(percentDigits(x));
}

/** As `formatPercent` with "+" before a positive value and U+2212 before a negative one; 0 has no sign. */
export function formatSignedPercent(x: number): string {
  const digits = percentDigits(x);
  const shownZero = !/[1-9]/.test(digits);
  const sign = shownZero ? '' : x > 0 ? '+' : '\u2212';
  return ltrIsolate(sign + digits);
}

/** 1499 → "1 k", 2500 → "3 k", 999.6 → "1000". */
export function abbreviateThousands(x: number): string {
  return x >= 1000 ? `${Math.round(x / 1000)} k` : String(Math.round(x));
}

/**
 * The change from `base` to `value` in percent; none when the base is not
 * above 0, judged in cents so that float dust is no base.
 */
export function percentDelta(value: number, base: number): number | undefined {
  if (!(toCents(base) > 0)) return undefined;
  return ((value - base) / base) * 100;
}

/**
 * The points of a sparkline in a `width` × `height` drawing: the largest value
 * 4 units below the top, 0 (or the smallest value below it) at the bottom.
 */
export function sparklinePoints(values: readonly number[], width = 80, height = 26): string {
  if (values.length === 0) return `0,${height}`;
  const top = Math.max(...values);
  const bottom = Math.min(...values, 0);
  const range = top - bottom || 1;
  const step = values.length >= 2 ? width / (values.length - 1) : width;
  return values
    .map((v, i) => `${Math.round(i * step)},${Math.round(height - ((v - bottom) / range) * (height - 4))}`)
    .join(' ');
}
