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

/** Products whose name or SKU holds the query (accents and case aside), highest id first. */
export function searchItems<T extends SearchableItem>(
  items: readonly T[] | null | undefined,
  query?: string | null,
): T[] {
  const q = foldAccents(query ?? '');
  const list = [...(items ?? [])];
  const matches =
    q === ''
      ? list
      : list.filter(
          (it) => foldAccents(String(it.name ?? '')).includes(q) || foldAccents(String(it.sku ?? '')).includes(q),
        );
  return matches.sort((a, b) => Number(b.id) - Number(a.id));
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
  {
    field: 'purchase_price',
    label: "Prix d'achat",
    max: 100000000,
    invalid: "Prix d'achat invalide (entrez un nombre).",
  },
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
