// Display of amounts, numbers, dates and times (always the French way, in
// every interface language), rounding to cents and the small input helpers.

const LRI = '\u2066';
const PDI = '\u2069';

/** Wraps the text in a left-to-right isolate so it keeps its order inside Arabic text. */
export function ltrIsolate(text: string): string {
  return `${LRI}${text}${PDI}`;
}

function toNumber(value: unknown): number {
  const n = Number(value);
  return Number.isNaN(n) ? 0 : n;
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

function parseDateText(text: string): Date {
  if (text.length === 10) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    if (!m) return new Date(NaN);
    const date = new Date(2000, 0, 1);
    // setFullYear, not the constructor, which reads years 0 to 99 as 1900 to 1999.
    date.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    // Reject dates that roll over, such as 2025-02-30.
    return date.getMonth() === Number(m[2]) - 1 ? date : new Date(NaN);
  }
  return new Date(text);
}

/** A stored date or timestamp as "05 janv. 2025", isolated; "" for no text; the text itself when no date. */
export function formatDate(text: string | null | undefined): string {
  if (!text) return '';
  const date = parseDateText(String(text));
  if (Number.isNaN(date.getTime())) return String(text);
  // Made per call: a formatter keeps the time zone it was created in.
  const format = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: 'short', year: 'numeric' });
  return ltrIsolate(format.format(date));
}

/** The local time of a timestamp as "09:05"; "" when there is none. */
export function formatTime(text: string | null | undefined): string {
  if (!text) return '';
  const date = new Date(String(text));
  if (Number.isNaN(date.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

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

/** Lower case without accents: "É" and "e" fold alike. */
export function foldAccents(text: string): string {
  return String(text).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

export interface SearchableItem {
  id?: unknown;
  name?: unknown;
  sku?: unknown;
}

/** Products whose name or SKU holds the query (accents and case aside), highest id first. */
export function searchItems<T extends SearchableItem>(items: readonly T[] | null | undefined, query?: string | null): T[] {
  const q = foldAccents(query ?? '');
  const list = [...(items ?? [])];
  const matches = q === '' ? list : list.filter((it) => foldAccents(String(it.name ?? '')).includes(q) || foldAccents(String(it.sku ?? '')).includes(q));
  return matches.sort((a, b) => Number(b.id) - Number(a.id));
}

/** Low at or below the reorder threshold, out at or below 0. */
export function stockLevel(quantity: unknown, reorder: unknown): { low: boolean; out: boolean } {
  const q = toNumber(quantity);
  return { low: q <= toNumber(reorder), out: q <= 0 };
}

/** "12", "-3", "+4", ".5", "007" → numbers; "1,5", "1e3", "1.", "12 000" → undefined. */
export function parseDecimal(text: string | null | undefined): number | undefined {
  const s = String(text ?? '').trim();
  if (s === '' || !/^[+-]?\d*\.?\d+$/.test(s)) return undefined;
  const n = Number(s);
  return Number.isFinite(n) ? n : undefined;
}

export interface ItemForm {
  quantity?: string;
  reorder?: string;
  price?: string;
  purchase_price?: string;
}

export type ItemFormErrors = Partial<Record<keyof ItemForm, string>>;

const LIMITS: Array<{ field: keyof ItemForm; label: string; max: number; invalid: string }> = [
  { field: 'quantity', label: 'Quantité', max: 1000000000, invalid: 'Quantité invalide (entrez un nombre).' },
  { field: 'reorder', label: 'Seuil', max: 1000000000, invalid: 'Seuil invalide (entrez un nombre).' },
  { field: 'price', label: 'Prix', max: 100000000, invalid: 'Prix invalide (entrez un nombre).' },
  { field: 'purchase_price', label: "Prix d'achat", max: 100000000, invalid: "Prix d'achat invalide (entrez un nombre)." },
];

/** French messages by field for the product form; empty when it is valid. */
export function validateItemForm(form: ItemForm): ItemFormErrors {
  const errors: ItemFormErrors = {};
  for (const { field, label, max, invalid } of LIMITS) {
    const raw = form[field];
    if (field === 'purchase_price' && (raw === undefined || raw === null || raw === '')) continue;
    const n = parseDecimal(raw);
    if (n === undefined) errors[field] = invalid;
    else if (n < 0 || n > max) errors[field] = `${label} entre 0 et ${max}.`;
  }
  return errors;
}
