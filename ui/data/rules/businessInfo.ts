import type { Tx } from '../store/transaction';

// The shop's identity as its documents print it: four single-row tables,
// edited together on one form and saved as one unit.

/** The form's text fields, in their order on the screen. */
export const BUSINESS_FIELDS = [
  'name',
  'legal_form',
  'ice',
  'tax_id',
  'cinss',
  'capital',
  'patente',
  'rc',
  'city',
  'address',
  'phone',
  'email',
  'website',
  'rib',
  'payment_terms',
] as const;

export type BusinessField = (typeof BUSINESS_FIELDS)[number];
export type BusinessForm = Record<BusinessField, string> & { logo: string };

/** Where each field is stored: business_info, company_info, business_extra. */
const INFO_FIELDS = ['name', 'address', 'phone', 'email', 'tax_id'] as const;
const COMPANY_FIELDS = ['patente', 'rc'] as const;
const EXTRA_FIELDS = ['ice', 'cinss', 'legal_form', 'capital', 'city', 'rib', 'website', 'payment_terms'] as const;

/** The largest logo kept: every document saved later carries a copy of it. */
export const MAX_LOGO_BYTES = 1024 * 1024;

/** Why a chosen logo file is refused, or null when it is taken. */
export function logoFileProblem(file: { type: string; size: number }): 'not_image' | 'too_large' | null {
  if (!file.type.startsWith('image/')) return 'not_image';
  if (file.size > MAX_LOGO_BYTES) return 'too_large';
  return null;
}

type Row = Record<string, unknown>;
const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/** The form as loaded from the first row of each table; missing values are empty. */
export function businessFormFrom(rows: {
  business_info?: readonly Row[];
  company_info?: readonly Row[];
  business_extra?: readonly Row[];
  business_logo?: readonly Row[];
}): BusinessForm {
  const info = rows.business_info?.[0] ?? {};
  const company = rows.company_info?.[0] ?? {};
  const extra = rows.business_extra?.[0] ?? {};
  const form = { logo: text(rows.business_logo?.[0]?.logo) } as BusinessForm;
  for (const f of INFO_FIELDS) form[f] = text(info[f]);
  for (const f of COMPANY_FIELDS) form[f] = text(company[f]);
  for (const f of EXTRA_FIELDS) form[f] = text(extra[f]);
  return form;
}

const pick = <K extends string>(form: Record<K, string>, fields: readonly K[]) =>
  Object.fromEntries(fields.map((f) => [f, form[f]])) as Record<K, string>;

/**
 * Writes the form into the first row of each of the four tables, or creates
 * that row when the table has none; values are stored as typed. Each table is
 * read again inside the unit, so a save never adds a second row behind a row
 * it did not see. The VAT table is never written: each document carries its
 * own rate.
 */
export async function saveBusinessInfoOn(tx: Tx, form: BusinessForm): Promise<void> {
  const [info] = await tx.list('business_info');
  const infoFields = pick(form, INFO_FIELDS);
  if (info) await tx.update('business_info', info.id, infoFields);
  else await tx.create('business_info', infoFields);

  const [logo] = await tx.list('business_logo');
  if (logo) await tx.update('business_logo', logo.id, { logo: form.logo });
  else await tx.create('business_logo', { logo: form.logo });

  const [company] = await tx.list('company_info');
  const companyFields = pick(form, COMPANY_FIELDS);
  if (company) await tx.update('company_info', company.id, companyFields);
  else await tx.create('company_info', companyFields);

  const [extra] = await tx.list('business_extra');
  const extraFields = pick(form, EXTRA_FIELDS);
  if (extra) await tx.update('business_extra', extra.id, extraFields);
  else await tx.create('business_extra', extraFields);
}
