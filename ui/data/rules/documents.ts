import { roundCents } from './money';
import { sameId, toNumber } from './numbers';

// The document model shared by invoices, quotes and delivery notes: the
// header row with its lines as JSON, one meta row freezing the seller's and
// the client's identity at saving, one discount row; the number proposal and
// the totals rule.

/** The three kinds of document and where each keeps its rows. */
export const DOCUMENT_KINDS = {
  invoice: {
    table: 'invoices',
    numberColumn: 'invoice_number',
    prefix: 'FA-',
    metaTable: 'invoice_meta',
    remiseTable: 'invoice_remise',
    linkColumn: 'invoice_id',
  },
  quote: {
    table: 'quotes',
    numberColumn: 'quote_number',
    prefix: 'DEV-',
    metaTable: 'quote_meta',
    remiseTable: 'quote_remise',
    linkColumn: 'quote_id',
  },
  delivery_note: {
    table: 'delivery_notes',
    numberColumn: 'delivery_number',
    prefix: 'BL-',
    metaTable: 'delivery_note_meta',
    remiseTable: 'delivery_note_remise',
    linkColumn: 'delivery_note_id',
  },
} as const;

export type DocumentKind = keyof typeof DOCUMENT_KINDS;
export type DocumentPrefix = (typeof DOCUMENT_KINDS)[DocumentKind]['prefix'];

/** One element of `line_items`, keys in stored order; quote lines have no purchase price. */
export interface DocumentLine {
  description: string;
  quantity: number;
  unit_price: number;
  amount: number;
  article_id: number;
  article_name: string;
  article_purchase_price?: number;
}

/** A line as read back from storage: any field may be missing or of another type. */
export type StoredLine = { [K in keyof DocumentLine]?: unknown };

/** The document's lines; no lines when `line_items` is missing, not JSON or not an array. */
export function parseLineItems(document: { line_items?: unknown } | null | undefined): Array<StoredLine | null> {
  const text = document?.line_items;
  if (typeof text !== 'string' || text === '') return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as Array<StoredLine | null>) : [];
  } catch {
    return [];
  }
}

/** A stored JSON object (`company_json`, `client_json`); {} for anything else, arrays included. */
export function parseJsonObject(text: unknown): Record<string, unknown> {
  if (typeof text !== 'string' || text === '') return {};
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)
      ? (parsed as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

const NUMBER_COLUMNS: Readonly<Record<string, string>> = Object.fromEntries(
  Object.values(DOCUMENT_KINDS).map((k) => [k.prefix, k.numberColumn]),
);

/**
 * The proposed number of a new document: the prefix, the local year, "-", and
 * one more than the highest trailing run of digits among the rows' numbers,
 * at least three digits. The sequence goes on across years. The run is
 * counted as digit text, so a typed run too long for a double still gives
 * the next number.
 */
export function nextDocumentNumber(
  prefix: DocumentPrefix,
  rows: readonly (Record<string, unknown> | null | undefined)[] | null | undefined,
  now: Date = new Date(),
): string {
  const column = Object.prototype.hasOwnProperty.call(NUMBER_COLUMNS, prefix) ? NUMBER_COLUMNS[prefix] : undefined;
  let highest = 0n;
  if (column) {
    for (const row of rows ?? []) {
      const run = /(\d+)\s*$/.exec(String(row?.[column]));
      if (run) {
        const n = BigInt(run[1]);
        if (n > highest) highest = n;
      }
    }
  }
  const year = String(now.getFullYear()).padStart(4, '0');
  return `${prefix}${year}-${String(highest + 1n).padStart(3, '0')}`;
}

export interface Remise {
  type: 'fixed';
  /** The discount as entered, in dirhams; never negative. */
  value: number;
  /** The discount applied: at most the subtotal, in cents. */
  amount: number;
}

/** The discount in dirhams applied to a subtotal: never negative, never above the subtotal. */
export function computeRemise(subtotal: unknown, value: unknown): Remise {
  const v = Math.max(0, toNumber(value));
  const amount = roundCents(Math.min(roundCents(v), Math.max(0, toNumber(subtotal))));
  return { type: 'fixed', value: v, amount };
}

export interface DocumentTotals {
  subtotal: number;
  remise: number;
  totalHt: number;
  tva: number;
  totalTtc: number;
}

/**
 * The totals rule of the three editors and the printed sheets. Only rows with
 * a product count (those that will be stored); the subtotal is not rounded,
 * every later step is.
 */
export function computeDocumentTotals(
  rows: readonly (StoredLine | null | undefined)[] | null | undefined,
  remiseValue: unknown,
  vatRate: unknown,
): DocumentTotals {
  let subtotal = 0;
  for (const row of rows ?? []) {
    if (toNumber(row?.article_id) > 0) subtotal += toNumber(row?.amount);
  }
  const remise = computeRemise(subtotal, remiseValue).amount;
  const totalHt = roundCents(subtotal - remise);
  const tva = roundCents(totalHt * (toNumber(vatRate) / 100));
  const totalTtc = roundCents(totalHt + tva);
  return { subtotal, remise, totalHt, tva, totalTtc };
}

/** The seller's identity frozen on a document, keys in stored order. */
export interface CompanySnapshot {
  name: unknown;
  tax_id: unknown;
  companyId: unknown;
  address: unknown;
  phone: unknown;
  email: unknown;
  patente: unknown;
  rc: unknown;
  logo: unknown;
  ice: unknown;
  cinss: unknown;
  legal_form: unknown;
  capital: unknown;
  city: unknown;
  rib: unknown;
  website: unknown;
  payment_terms: unknown;
  tva_rate: unknown;
}

/** The client's identity frozen on a document, keys in stored order. */
export interface ClientSnapshot {
  id: number;
  name: unknown;
  address: unknown;
  phone: unknown;
  email: unknown;
  ice: unknown;
  if_tax: unknown;
}

type Rows = readonly (Record<string, unknown> | null | undefined)[] | null | undefined;

/** The table's row with the lowest id, as the database lists them first. */
function firstRow(rows: Rows): Record<string, unknown> {
  let first: Record<string, unknown> | undefined;
  for (const row of rows ?? []) {
    if (row && (!first || toNumber(row.id) < toNumber(first.id))) first = row;
  }
  return first ?? {};
}

/** The value, or the default when it is empty (missing, null, "", 0). */
const orDefault = (value: unknown, fallback: string | number) => value || fallback;

/** The company snapshot from the first row of each identity table; missing or empty values give "" (0 for the id). */
export function companySnapshotFrom(tables: {
  business_info: Rows;
  company_info: Rows;
  business_logo: Rows;
  business_extra: Rows;
  business_tva: Rows;
}): CompanySnapshot {
  const info = firstRow(tables.business_info);
  const company = firstRow(tables.company_info);
  const logo = firstRow(tables.business_logo);
  const extra = firstRow(tables.business_extra);
  const tva = firstRow(tables.business_tva);
  return {
    name: orDefault(info.name, ''),
    tax_id: orDefault(info.tax_id, ''),
    companyId: orDefault(info.id, 0),
    address: orDefault(info.address, ''),
    phone: orDefault(info.phone, ''),
    email: orDefault(info.email, ''),
    patente: orDefault(company.patente, ''),
    rc: orDefault(company.rc, ''),
    logo: orDefault(logo.logo, ''),
    ice: orDefault(extra.ice, ''),
    cinss: orDefault(extra.cinss, ''),
    legal_form: orDefault(extra.legal_form, ''),
    capital: orDefault(extra.capital, ''),
    city: orDefault(extra.city, ''),
    rib: orDefault(extra.rib, ''),
    website: orDefault(extra.website, ''),
    payment_terms: orDefault(extra.payment_terms, ''),
    // Only a missing row or value gives 20: a stored rate of 0 is kept.
    tva_rate: tva.tva_rate ?? 20,
  };
}

/** The client snapshot for the client id: its row and its extra row, "" for what is missing. */
export function clientSnapshotFrom(clientId: unknown, clients: Rows, extras: Rows): ClientSnapshot {
  const client = (clients ?? []).find((c) => sameId(c?.id, clientId)) ?? {};
  const extra = (extras ?? []).find((e) => sameId(e?.client_id, clientId)) ?? {};
  const id = toNumber(clientId);
  return {
    id: Number.isFinite(id) ? id : 0,
    name: client.name ?? '',
    address: client.address ?? '',
    phone: client.phone ?? '',
    email: client.email ?? '',
    ice: extra.ice ?? '',
    if_tax: extra.if_tax ?? '',
  };
}

/**
 * The meta row's fields: the company snapshot with the editor's VAT rate
 * (0 when it is no number), the client snapshot, and the business's payment
 * terms at saving. A company snapshot that could not be built ({}) stores
 * the rate alone.
 */
export function documentMetaFields(
  company: Partial<CompanySnapshot> | Record<string, unknown>,
  client: Partial<ClientSnapshot> | Record<string, unknown>,
  vatRate: unknown,
): { company_json: string; client_json: string; payment_terms: string } {
  const rate = toNumber(vatRate);
  const terms = (company as Record<string, unknown>).payment_terms;
  return {
    company_json: JSON.stringify({ ...company, tva_rate: Number.isFinite(rate) ? rate : 0 }),
    client_json: JSON.stringify(client),
    payment_terms: terms === null || terms === undefined ? '' : String(terms),
  };
}
