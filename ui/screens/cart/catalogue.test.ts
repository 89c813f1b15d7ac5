import { describe, expect, it } from 'vitest';
import type { RowOf } from '../../data/store/types';
import { catalogueEntries, filterCatalogue } from './catalogue';

const product = (id: number, name: string, quantity: number | null, sku: string | null = null) =>
  ({
    id,
    name,
    sku,
    quantity,
    reorder_level: 1,
    unit_price: 10,
    supplier_id: 5,
    purchase_price: 4,
  }) as RowOf<'inventory_items'>;

const products = [
  product(1, 'Café moulu', 5, 'CF-250'),
  product(2, 'Café vide', 0, 'CF-000'),
  product(3, 'Thé vert', 0.5, null),
  product(4, 'Épices', 2, 'EP-1'),
  product(5, 'Sucre', null, 'SU'),
  product(6, 'Lait', -1, 'LT'),
];

const names = (search: string) => filterCatalogue(catalogueEntries(products), search).map((e) => e.product.name);

describe('catalogue', () => {
  it('offers the products with stock, newest first', () => {
    expect(names('')).toEqual(['Épices', 'Thé vert', 'Café moulu']);
  });

  it.each([
    ['café', ['Café moulu']], // the empty one is not on sale, even when it matches
    ['CAFÉ', ['Café moulu']],
    ['cafe', []], // accents are not folded
    ['f-25', ['Café moulu']], // a part of the SKU
    ['vert', ['Thé vert']], // no SKU: found by its name, 0.5 in stock is on sale
    ['ep-', ['Épices']],
    ['  thé  ', ['Thé vert']], // blanks around the text are dropped
    ['   ', ['Épices', 'Thé vert', 'Café moulu']],
    ['null', []], // a missing SKU is not the text "null"
    ['lait', []],
  ])('searching %j shows %j', (search, expected) => {
    expect(names(search)).toEqual(expected);
  });
});
