import { toNumber } from '../../data/rules/numbers';
import type { RowOf } from '../../data/store/types';

// What the catalogue shows: the products that have stock, newest first, and
// those of them that the search text finds.

/** The columns a card draws and the cart takes. */
export const CATALOGUE_COLUMNS = ['id', 'name', 'sku', 'quantity', 'reorder_level', 'unit_price'] as const;

/** A product as the catalogue reads it. */
export type Product = Pick<RowOf<'inventory_items'>, (typeof CATALOGUE_COLUMNS)[number]>;

/** A product on sale, with its name and SKU lower-cased once for the searches. */
export interface CatalogueEntry {
  product: Product;
  name: string;
  /** Empty when the product has no SKU: it is then found by its name alone. */
  sku: string;
}

const lower = (value: unknown) => (value === null || value === undefined ? '' : String(value)).toLowerCase();

/** The products whose quantity, as a number, is above 0, highest id first. */
export function catalogueEntries(products: readonly Product[]): CatalogueEntry[] {
  const onSale = products.filter((p) => toNumber(p.quantity) > 0);
  // Read by id already: turned round, not sorted again.
  let ascending = true;
  for (let i = 1; i < onSale.length && ascending; i++)
    ascending = toNumber(onSale[i - 1]!.id) < toNumber(onSale[i]!.id);
  if (ascending) onSale.reverse();
  else onSale.sort((a, b) => toNumber(b.id) - toNumber(a.id));
  return onSale.map((product) => ({ product, name: lower(product.name), sku: lower(product.sku) }));
}

/**
 * The entries the search keeps: all of them when the text, lower-cased and
 * trimmed, is empty; otherwise those whose name or SKU holds it. Accents are
 * compared as written.
 */
export function filterCatalogue(entries: readonly CatalogueEntry[], search: string): CatalogueEntry[] {
  const q = search.toLowerCase().trim();
  if (q === '') return [...entries];
  return entries.filter((e) => e.name.includes(q) || (e.sku !== '' && e.sku.includes(q)));
}
