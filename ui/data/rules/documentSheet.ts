import { parseJsonObject, parseLineItems } from './documents';
import { roundCents } from './money';
import { toNumber } from './numbers';

// What a printed document sheet shows, worked out from the document's stored
// rows: the identities frozen on it (falling back to today's rows only where
// the frozen copy lacks a field), its lines, discount, figures and terms.

type Row = Record<string, unknown>;

/** The rows a sheet is drawn from; each single row is the first of its table for the document, if any. */
export interface SheetSources {
  document: Row;
  /** The live client row whose id is the document's `client_id`. */
  client?: Row | null;
  businessInfo?: Row | null;
  companyInfo?: Row | null;
  /** The first `business_logo` row's logo. */
  liveLogo?: unknown;
  /** The first `business_tva` row's `tva_rate`. */
  liveRate?: unknown;
  meta?: Row | null;
  remise?: Row | null;
  /** Invoices: the first `invoice_note` row. */
  invoiceNote?: Row | null;
  /** Invoices: the delivery note the invoice was made from. */
  linkedNote?: Row | null;
}

export interface SheetSeller {
  /** null: none anywhere, the sheet prints its default name. */
  name: string | null;
  address: string;
  city: string;
  phone: string;
  email: string;
  website: string;
  ice: string;
  cinss: string;
  legal_form: string;
  capital: string;
  tax_id: string;
  patente: string;
  rc: string;
  rib: string;
  logo: string;
}

export interface SheetClient {
  /** null: none anywhere, the sheet prints "Client {id}". */
  name: string | null;
  id: string;
  address: string;
  phone: string;
  email: string;
  ice: string;
  if_tax: string;
}

export interface SheetLine {
  description: string;
  quantity: string;
  unitPrice: number;
  amount: number;
}

export interface SheetDiscount {
  type: 'percent' | 'fixed';
  value: number;
  amount: number;
}

export interface SheetModel {
  seller: SheetSeller;
  client: SheetClient;
  lines: SheetLine[];
  /** null without a discount row. */
  discount: SheetDiscount | null;
  rate: number;
  subtotal: number;
  totalHt: number;
  tva: number;
  totalTtc: number;
  /** null: no stored terms, the sheet prints the default terms. */
  terms: string | null;
  notes: string;
  linkedNumber: string;
}

/** A finite number, else 0. */
function finite(value: unknown): number {
  const n = toNumber(value);
  return Number.isFinite(n) ? n : 0;
}

const present = (row: Row | null | undefined, key: string): boolean =>
  !!row && Object.prototype.hasOwnProperty.call(row, key) && row[key] !== null && row[key] !== undefined;

/** The copy's value when the copy has the key (an empty text counts), else the live row's, else undefined. */
function resolve(copy: Row, key: string, live?: Row | null, liveKey = key): string | undefined {
  if (present(copy, key)) return String(copy[key]);
  if (present(live, liveKey)) return String(live![liveKey]);
  return undefined;
}

const text = (value: unknown): string => (value === null || value === undefined ? '' : String(value));

/** Everything the sheet prints, in stored text and numbers; formatting is the sheet's. */
export function documentSheetModel(sources: SheetSources): SheetModel {
  const { document, client, businessInfo, companyInfo, meta, remise } = sources;
  const company = parseJsonObject(meta?.company_json);
  const clientCopy = parseJsonObject(meta?.client_json);
  const liveLogo = { logo: sources.liveLogo };

  const seller: SheetSeller = {
    name: resolve(company, 'name', businessInfo) ?? null,
    address: resolve(company, 'address', businessInfo) ?? '',
    city: resolve(company, 'city') ?? '',
    phone: resolve(company, 'phone', businessInfo) ?? '',
    email: resolve(company, 'email', businessInfo) ?? '',
    website: resolve(company, 'website') ?? '',
    ice: resolve(company, 'ice') ?? '',
    cinss: resolve(company, 'cinss') ?? '',
    legal_form: resolve(company, 'legal_form') ?? '',
    capital: resolve(company, 'capital') ?? '',
    tax_id: resolve(company, 'tax_id', businessInfo) ?? '',
    patente: resolve(company, 'patente', companyInfo) ?? '',
    rc: resolve(company, 'rc', companyInfo) ?? '',
    rib: resolve(company, 'rib') ?? '',
    logo: resolve(company, 'logo', liveLogo) ?? '',
  };

  const sheetClient: SheetClient = {
    name: resolve(clientCopy, 'name', client) ?? null,
    id: text(document.client_id),
    address: resolve(clientCopy, 'address', client) ?? '',
    phone: resolve(clientCopy, 'phone', client) ?? '',
    email: resolve(clientCopy, 'email', client) ?? '',
    ice: resolve(clientCopy, 'ice') ?? '',
    if_tax: resolve(clientCopy, 'if_tax') ?? '',
  };

  const lines: SheetLine[] = parseLineItems(document).map((line) => ({
    description: text(line?.description),
    quantity: text(line?.quantity),
    unitPrice: toNumber(line?.unit_price),
    amount: toNumber(line?.amount),
  }));

  const discount: SheetDiscount | null = remise
    ? {
        type: remise.remise_type === 'percent' ? 'percent' : 'fixed',
        value: finite(remise.remise_value),
        amount: finite(remise.remise_amount),
      }
    : null;

  const rate = present(company, 'tva_rate') ? finite(company.tva_rate) : finite(sources.liveRate);
  let subtotal = 0;
  for (const line of lines) subtotal += finite(line.amount);
  const totalHt = roundCents(subtotal - (discount?.amount ?? 0));
  const tva = roundCents(totalHt * (rate / 100));
  const stored = finite(document.total_amount);
  const totalTtc = stored !== 0 ? stored : roundCents(totalHt + tva);

  const terms = text(meta?.payment_terms);
  return {
    seller,
    client: sheetClient,
    lines,
    discount,
    rate,
    subtotal,
    totalHt,
    tva,
    totalTtc,
    terms: terms === '' ? null : terms,
    notes: text(sources.invoiceNote?.notes),
    linkedNumber: text(sources.linkedNote?.delivery_number),
  };
}

/** Only an image carried in the data itself is drawn; any other address (http:, file:) is never fetched. */
export function isInlineImage(logo: string): boolean {
  return logo.startsWith('data:image/');
}
