// The page's pure rules: formatting, request addresses, vocabularies and the
// figures computed from the rows the server returns. Nothing here touches the
// document or the network.

export type Row = Record<string, unknown>;

const LRI = '\u2066';
const PDI = '\u2069';

/** The text between left-to-right isolate marks, so numbers keep their order inside Arabic. */
export function ltrIso(text: string): string {
  return LRI + text + PDI;
}

/** Removes the isolate marks that ltrIso put around a text. */
export function stripIso(text: string): string {
  return text.split(LRI).join('').split(PDI).join('');
}

/** Plain text of a stored value: null or missing gives empty. */
export function str(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}

/** A stored value as a number; anything that is not one counts 0. */
export function num(value: unknown): number {
  const n = Number(value ?? 0);
  return Number.isFinite(n) ? n : 0;
}

const moneyFormat = new Intl.NumberFormat('fr-FR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const intFormat = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 3 });

/** Money: two decimals in French number format, " Dhs", isolated. */
export function fmt(n: unknown): string {
  try {
    const v = Number(n || 0);
    if (!Number.isFinite(v)) throw new RangeError('not a number');
    return ltrIso(moneyFormat.format(v) + ' Dhs');
  } catch {
    return str(n);
  }
}

/** A quantity or count: French number format, at most three decimals, isolated. */
export function fmtInt(n: unknown): string {
  const v = Number(n || 0);
  return ltrIso(Number.isFinite(v) ? intFormat.format(v) : str(n));
}

/** A stored date text unchanged, isolated. */
export function dateIso(d: unknown): string {
  return ltrIso(str(d));
}

/** The local hours and minutes of a timestamp, isolated; empty when it is missing or not a date. */
export function timeIso(ts: unknown): string {
  if (ts === null || ts === undefined || ts === '') return '';
  const d = new Date(String(ts));
  if (Number.isNaN(d.getTime())) return '';
  const two = (v: number) => String(v).padStart(2, '0');
  return ltrIso(two(d.getHours()) + ':' + two(d.getMinutes()));
}

/** A rate as a French number with exactly two decimals, isolated, then "%". */
export function fmtRate(rate: number): string {
  return ltrIso(moneyFormat.format(rate)) + '%';
}

/** The address with the PIN query parameter appended (sent even when the PIN is empty). */
export function q(address: string, pin: string): string {
  return address + (address.includes('?') ? '&' : '?') + 'pin=' + encodeURIComponent(pin);
}

/** Ids match as numbers, so a numeric text and a number are the same id. */
export function sameId(a: unknown, b: unknown): boolean {
  return a !== null && a !== undefined && b !== null && b !== undefined && Number(a) === Number(b);
}

/** A copy of the rows sorted by id as numbers, highest first. */
export function byIdDesc<T extends Row>(rows: T[]): T[] {
  return [...rows].sort((a, b) => num(b.id) - num(a.id));
}

export type Tone = 'green' | 'amber' | 'red' | 'blue' | 'gray';

/** A status's label key (or the stored text itself) and its badge tone; none for a missing status. */
export function statusInfo(status: unknown): { key: string | null; text: string; tone: Tone } | null {
  if (status === null || status === undefined || status === '') return null;
  const s = String(status);
  const known: Record<string, [string, Tone]> = {
    paid: ['stPaid', 'green'],
    pending: ['stPending', 'amber'],
    draft: ['stDraft', 'blue'],
    overdue: ['stOverdue', 'red'],
    accepted: ['stAccepted', 'green'],
    valid: ['stValid', 'green'],
    delivered: ['stDelivered', 'blue'],
    invoiced: ['stInvoiced', 'green'],
  };
  const hit = Object.prototype.hasOwnProperty.call(known, s) ? known[s] : undefined;
  return hit ? { key: hit[0], text: s, tone: hit[1] } : { key: null, text: s, tone: 'gray' };
}

/** A payment method's label key, or the stored text itself; empty for a missing method. */
export function payMethodKey(method: unknown): { key: string | null; text: string } {
  const s = str(method);
  const keys: Record<string, string> = {
    cash: 'pmCash',
    check: 'pmCheck',
    cheque: 'pmCheck',
    transfer: 'pmTransfer',
    virement: 'pmTransfer',
    card: 'pmCard',
    carte: 'pmCard',
    mixte: 'pmMixed',
    mixed: 'pmMixed',
  };
  const lower = s.toLowerCase();
  const key = Object.prototype.hasOwnProperty.call(keys, lower) ? keys[lower] : undefined;
  return { key: key ?? null, text: s };
}

/** Payments newest first: by date, then creation time, then id, all descending. */
export function byPaymentDateDesc(a: Row, b: Row): number {
  const da = str(a.date);
  const db = str(b.date);
  if (da !== db) return da < db ? 1 : -1;
  const ca = str(a.created_at);
  const cb = str(b.created_at);
  if (ca !== cb) return ca < cb ? 1 : -1;
  return num(b.id) - num(a.id);
}

export interface Line {
  description?: unknown;
  article_name?: unknown;
  quantity?: unknown;
  unit_price?: unknown;
  amount?: unknown;
}

/** The lines stored in a document's line_items; empty on anything but a JSON array. */
export function parseLines(row: Row | null | undefined): Line[] {
  const text = row?.line_items;
  if (text === null || text === undefined) return [];
  if (Array.isArray(text)) return text.filter((l): l is Line => typeof l === 'object' && l !== null);
  try {
    const parsed: unknown = JSON.parse(String(text));
    return Array.isArray(parsed) ? parsed.filter((l): l is Line => typeof l === 'object' && l !== null) : [];
  } catch {
    return [];
  }
}

/** True when a kv cell or field row must be left out: no value, or only "—" once trimmed. */
export function isBlank(value: unknown): boolean {
  if (value === null || value === undefined) return true;
  const t = stripIso(String(value)).trim();
  return t === '' || t === '—';
}

export interface ClientFigures {
  total: number;
  paid: number;
  pendingCheques: number;
  remaining: number;
  settled: boolean;
  method: string;
  lastPayment: string;
  completion: string;
}

/** The figures of a client's detail, from the client row and its related rows. */
export function clientFigures(
  client: Row,
  rel: { invoices: Row[]; quotes: Row[]; payments: Row[]; cheques: Row[]; chequePayments: Row[]; methodRow?: Row },
): ClientFigures {
  const sum = (rows: Row[], key: string) => rows.reduce((s, r) => s + num(r[key]), 0);
  const stored = num(client.total_amount);
  const total = stored === 0 ? sum(rel.invoices, 'total_amount') + sum(rel.quotes, 'total_amount') : stored;
  const paid = num(client.paid_amount);
  let pendingCheques = 0;
  for (const ch of rel.cheques) {
    if (str(ch.status).toLowerCase() !== 'en attente') continue;
    const onIt = sum(
      rel.chequePayments.filter((p) => sameId(p.cheque_id, ch.id)),
      'amount',
    );
    pendingCheques += Math.max(0, num(ch.amount) - onIt);
  }
  const remaining = Math.max(0, total - paid) + pendingCheques;
  const settled = total > 0 && remaining <= 0;
  const method =
    str(rel.methodRow?.method) || (rel.cheques.length > 0 ? 'chèque' : '') || str(client.payment_method) || '';
  let lastPayment = '';
  for (const p of rel.payments) if (str(p.date) > lastPayment) lastPayment = str(p.date);
  for (const ch of rel.cheques) {
    const d = str(ch.date) || str(ch.encaissement_date);
    if (d > lastPayment) lastPayment = d;
  }
  const paidDate = str(client.paid_date);
  const completion = paidDate || (settled ? lastPayment || '—' : '');
  return { total, paid, pendingCheques, remaining, settled, method, lastPayment, completion };
}

export interface DocTotals {
  subtotal: number;
  discount: number;
  discountPercent: string | null;
  net: number;
  rate: number;
  vat: number;
  total: number;
}

/** A document's totals: its lines, its discount row and the shop's current VAT rate. */
export function docTotals(doc: Row, lines: Line[], remise: Row | undefined, rate: number): DocTotals {
  const subtotal = lines.reduce((s, l) => s + num(l.amount), 0);
  const discount = num(remise?.remise_amount);
  const discountPercent = remise && str(remise.remise_type) === 'percent' ? str(remise.remise_value) : null;
  const net = subtotal - discount;
  const vat = (net * rate) / 100;
  const stored = num(doc.total_amount);
  const total = stored !== 0 ? stored : net + vat;
  return { subtotal, discount, discountPercent, net, rate, vat, total };
}
