import { parseDecimal } from './numbers';

// Products: search by name or SKU, and the checks of the product form.

/** Lower case without accents: "É" and "e" fold alike. */
export function foldAccents(text: string): string {
  return String(text)
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
}

export interface SearchableItem {
  id?: unknown;
  name?: unknown;
  sku?: unknown;
}

// Folding is the costly part of a search; a product row seen again (the same
// loaded list, searched keystroke after keystroke) reuses its folded texts.
// A row whose name or SKU has changed since is folded anew.
const folds = new WeakMap<object, { name: string; sku: string; rawName: unknown; rawSku: unknown }>();

function foldedText(item: SearchableItem): { name: string; sku: string } {
  const cached = folds.get(item);
  if (cached && cached.rawName === item.name && cached.rawSku === item.sku) return cached;
  const entry = {
    name: foldAccents(String(item.name ?? '')),
    sku: foldAccents(String(item.sku ?? '')),
    rawName: item.name,
    rawSku: item.sku,
  };
  folds.set(item, entry);
  return entry;
}

/** Products whose name or SKU holds the query (accents and case aside), highest id first. */
export function searchItems<T extends SearchableItem>(
  items: readonly T[] | null | undefined,
  query?: string | null,
): T[] {
  const q = foldAccents(query ?? '');
  const list = [...(items ?? [])];
  const matches =
    q === '' ? list : list.filter((it) => foldedText(it).name.includes(q) || foldedText(it).sku.includes(q));
  return highestIdFirst(matches);
}

/** The items by id, highest first; a list already in ascending id order (as read) is only turned round. */
function highestIdFirst<T extends SearchableItem>(items: T[]): T[] {
  let ascending = true;
  for (let i = 1; i < items.length && ascending; i++) ascending = Number(items[i - 1]!.id) < Number(items[i]!.id);
  return ascending ? items.reverse() : items.sort((a, b) => Number(b.id) - Number(a.id));
}

export interface ItemForm {
  quantity?: string;
  reorder?: string;
  price?: string;
  purchase_price?: string;
}

export type ItemFormErrors = Partial<Record<keyof ItemForm, string>>;

/** The most a product may hold in stock. */
export const QUANTITY_MAX = 1000000000;

const LIMITS: Array<{ field: keyof ItemForm; label: string; max: number; invalid: string }> = [
  { field: 'quantity', label: 'Quantité', max: QUANTITY_MAX, invalid: 'Quantité invalide (entrez un nombre).' },
  { field: 'reorder', label: 'Seuil', max: 1000000000, invalid: 'Seuil invalide (entrez un nombre).' },
  { field: 'price', label: 'Prix', max: 100000000, invalid: 'Prix invalide (entrez un nombre).' },
  {
    field: 'purchase_price',
    label: "Prix d'achat",
    max: 100000000,
    invalid: "Prix d'achat invalide (entrez un nombre).",
  },
];

const rangeText = (label: string, max: number) => `${label} entre 0 et ${max}.`;

/** The product form's text for a quantity out of its range (a restock that would pass it says the same). */
export const QUANTITY_RANGE_TEXT = rangeText('Quantité', QUANTITY_MAX);

/** French messages by field for the product form; empty when it is valid. */
export function validateItemForm(form: ItemForm): ItemFormErrors {
  const errors: ItemFormErrors = {};
  for (const { field, label, max, invalid } of LIMITS) {
    const raw = form[field];
    if (field === 'purchase_price' && (raw === undefined || raw === null || raw === '')) continue;
    const n = parseDecimal(raw);
    if (n === undefined) errors[field] = invalid;
    else if (n < 0 || n > max) errors[field] = rangeText(label, max);
  }
  return errors;
}

/**
 * The product form's fields as typed; `supplierId` is the choice's hidden
 * value. `quantity` is absent when an edited product's quantity was left as
 * it was: the stock may have moved since the form opened, and only a
 * quantity the user typed is written over it.
 */
export interface ProductFormFields {
  name: string;
  sku: string;
  quantity?: string;
  reorder: string;
  price: string;
  purchasePrice: string;
  supplierId: string;
}

export interface ProductRow {
  name: string;
  sku: string;
  quantity?: number;
  reorder_level: number;
  unit_price: number;
  purchase_price: number;
  supplier_id: number;
}

export type ProductFormCheck =
  | { ok: false; problem: 'supplier' }
  | { ok: false; problem: 'fields'; errors: ItemFormErrors }
  | { ok: true; row: ProductRow; errors: ItemFormErrors };

/**
 * The product form's checks, in their order: a supplier first (the field
 * errors are then left as they were), then the numbers. When both pass, the
 * row to store: name and SKU as typed, the numbers of their texts, an empty
 * purchase price as 0, and no quantity when none was given.
 */
export function checkProductForm(fields: ProductFormFields): ProductFormCheck {
  const supplier = fields.supplierId.trim() === '' ? NaN : Number(fields.supplierId);
  if (!Number.isFinite(supplier)) return { ok: false, problem: 'supplier' };
  const errors = validateItemForm({
    quantity: fields.quantity ?? '0',
    reorder: fields.reorder,
    price: fields.price,
    purchase_price: fields.purchasePrice,
  });
  if (Object.keys(errors).length > 0) return { ok: false, problem: 'fields', errors };
  const number = (text: string) => parseDecimal(text) ?? 0;
  return {
    ok: true,
    errors,
    row: {
      name: fields.name,
      sku: fields.sku,
      ...(fields.quantity === undefined ? {} : { quantity: number(fields.quantity) }),
      reorder_level: number(fields.reorder),
      unit_price: number(fields.price),
      purchase_price: fields.purchasePrice === '' ? 0 : number(fields.purchasePrice),
      supplier_id: supplier,
    },
  };
}
