// Display of amounts, numbers, dates and times, always the French way, in
// every interface language. The rules behind them (rounding to cents, reading
// numbers and dates) live in ui/data/rules.

import { parseStoredDate } from '../data/rules/dates';
import { toNumber } from '../data/rules/numbers';

export { textIsolate } from '../data/rules/isolates';

const LRI = '\u2066';
const PDI = '\u2069';

/** Wraps the text in a left-to-right isolate so it keeps its order inside Arabic text. */
export function ltrIsolate(text: string): string {
  return `${LRI}${text}${PDI}`;
}

const moneyFormat = new Intl.NumberFormat('fr-FR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const numberFormat = new Intl.NumberFormat('fr-FR');

/**
 * Formats with `format`, never showing a negative zero (such as -0,00 for
 * -0.001): a finite number whose text has no digit 1 to 9 shows as 0. The
 * infinities have no digit at all and keep their own text (∞, -∞).
 */
function formatSigned(format: Intl.NumberFormat, n: number): string {
  const text = format.format(n);
  return Number.isFinite(n) && !/[1-9]/.test(text) ? format.format(0) : text;
}

/** 1234.5 → "1 234,50 Dhs", isolated; anything that is not a number counts as 0. */
export function formatMoney(value: unknown): string {
  return ltrIsolate(`${formatSigned(moneyFormat, toNumber(value))} Dhs`);
}

/** 1234.5678 → "1 234,568", isolated. */
export function formatNumber(value: unknown): string {
  return ltrIsolate(formatSigned(numberFormat, toNumber(value)));
}

// The French day, short month and year of a calendar day. The local day is
// read from the Date (so a change of time zone is seen at once) and formatted
// as that same day in UTC by one formatter made once: building a formatter
// per call costs more than a long list's whole row. Each day's text is kept.
const dayFormat = new Intl.DateTimeFormat('fr-FR', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  timeZone: 'UTC',
});
const dayTexts = new Map<string, string>();
const utcDay = new Date(0);

/** A stored date or timestamp as "05 janv. 2025", isolated; "" for no text; the text itself when no date. */
export function formatDate(text: string | null | undefined): string {
  if (!text) return '';
  const date = parseStoredDate(String(text));
  if (Number.isNaN(date.getTime())) return String(text);
  const year = date.getFullYear();
  const month = date.getMonth();
  const day = date.getDate();
  const key = `${year}-${month}-${day}`;
  let shown = dayTexts.get(key);
  if (shown === undefined) {
    // setUTCFullYear, not Date.UTC, which reads years 0 to 99 as 1900 to 1999.
    utcDay.setUTCFullYear(year, month, day);
    shown = ltrIsolate(dayFormat.format(utcDay));
    if (dayTexts.size >= 10000) dayTexts.clear();
    dayTexts.set(key, shown);
  }
  return shown;
}

/** The local time of a timestamp as "09:05"; "" when there is none. */
export function formatTime(text: string | null | undefined): string {
  if (!text) return '';
  const date = new Date(String(text));
  if (Number.isNaN(date.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}
