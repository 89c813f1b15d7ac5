import { describe, expect, it } from 'vitest';
import { foldAccents, searchItems, validateItemForm } from './items';

describe('products', () => {
  it('folds accents and case', () => {
    expect(foldAccents('Éléphant CAFÉ')).toBe('elephant cafe');
  });

  it('searches name and SKU without accents, highest id first, without trimming', () => {
    const items = [
      { id: 2, name: 'Café noir', sku: 'C-1' },
      { id: 10, name: 'Thé vert', sku: 'T 2' },
      { id: '3', name: 'Sucre', sku: null },
    ];
    expect(searchItems(items, 'CAFE').map((i) => i.id)).toEqual([2]);
    expect(searchItems(items, '').map((i) => i.id)).toEqual([10, '3', 2]);
    expect(searchItems(items, undefined).map((i) => i.id)).toEqual([10, '3', 2]);
    expect(searchItems(items, ' ').map((i) => i.id)).toEqual([10, 2]);
    expect(searchItems(null, 'x')).toEqual([]);
  });

  it('a row searched again after its name or SKU changed is matched on the new text', () => {
    const item: { id: number; name: string; sku: string | null } = { id: 1, name: 'Café', sku: 'A' };
    expect(searchItems([item], 'cafe')).toEqual([item]);
    item.name = 'Thé';
    expect(searchItems([item], 'cafe')).toEqual([]);
    expect(searchItems([item], 'the')).toEqual([item]);
    item.sku = 'ZX-9';
    expect(searchItems([item], 'zx')).toEqual([item]);
  });

  it('validates the product form field by field', () => {
    const ok = { quantity: '0', reorder: '1000000000', price: '100000000' };
    expect(validateItemForm(ok)).toEqual({});
    expect(validateItemForm({ ...ok, purchase_price: '' })).toEqual({});
    expect(validateItemForm({ ...ok, quantity: '1,5' })).toEqual({ quantity: 'Quantité invalide (entrez un nombre).' });
    expect(validateItemForm({ ...ok, quantity: '1000000001' })).toEqual({
      quantity: 'Quantité entre 0 et 1000000000.',
    });
    expect(validateItemForm({ quantity: '', reorder: '-1', price: 'x', purchase_price: '100000001' })).toEqual({
      quantity: 'Quantité invalide (entrez un nombre).',
      reorder: 'Seuil entre 0 et 1000000000.',
      price: 'Prix invalide (entrez un nombre).',
      purchase_price: "Prix d'achat entre 0 et 100000000.",
    });
    expect(validateItemForm({ ...ok, purchase_price: 'abc' })).toEqual({
      purchase_price: "Prix d'achat invalide (entrez un nombre).",
    });
  });
});
