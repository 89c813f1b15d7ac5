import { describe, expect, it } from 'vitest';
import { inventoryLines, restockTarget, supplierChoices } from './inventory';
import { checkProductForm, type ProductFormFields } from './items';

const valid: ProductFormFields = {
  name: ' Café ',
  sku: '',
  quantity: '3',
  reorder: '0.5',
  price: '12.5',
  purchasePrice: '',
  supplierId: '4',
};

describe('checkProductForm', () => {
  it.each<[string, Partial<ProductFormFields>, unknown]>([
    // The supplier comes first: bad numbers are not looked at without one.
    ['no supplier', { supplierId: '', quantity: '1,5' }, { ok: false, problem: 'supplier' }],
    ['a blank supplier', { supplierId: ' ' }, { ok: false, problem: 'supplier' }],
    [
      'a decimal comma',
      { quantity: '1,5' },
      { ok: false, problem: 'fields', errors: { quantity: 'Quantité invalide (entrez un nombre).' } },
    ],
    [
      'an exponent',
      { reorder: '1e3' },
      { ok: false, problem: 'fields', errors: { reorder: 'Seuil invalide (entrez un nombre).' } },
    ],
    [
      'above a billion',
      { quantity: '1000000001' },
      { ok: false, problem: 'fields', errors: { quantity: 'Quantité entre 0 et 1000000000.' } },
    ],
    [
      'a purchase price above a hundred million',
      { purchasePrice: '100000001' },
      { ok: false, problem: 'fields', errors: { purchase_price: "Prix d'achat entre 0 et 100000000." } },
    ],
    [
      'an empty price',
      { price: '' },
      { ok: false, problem: 'fields', errors: { price: 'Prix invalide (entrez un nombre).' } },
    ],
  ])('%s', (_name, change, expected) => {
    expect(checkProductForm({ ...valid, ...change })).toEqual(expected);
  });

  it('builds the row: name and SKU as typed, numbers from their texts, an empty purchase price as 0', () => {
    expect(checkProductForm(valid)).toEqual({
      ok: true,
      errors: {},
      row: {
        name: ' Café ',
        sku: '',
        quantity: 3,
        reorder_level: 0.5,
        unit_price: 12.5,
        purchase_price: 0,
        supplier_id: 4,
      },
    });
    // A stored counterparty or an unknown id is carried as it is.
    const kept = checkProductForm({ ...valid, supplierId: '999', purchasePrice: '7' });
    expect(kept.ok && [kept.row.supplier_id, kept.row.purchase_price]).toEqual([999, 7]);
  });
});

describe('inventoryLines', () => {
  const suppliers = [
    { id: 1, name: 'La Banque' },
    { id: 4, name: 'Atlas' },
  ];
  const items = [
    { id: 1, name: 'Café noir', sku: 'CF-01', quantity: 0, reorder_level: 0, unit_price: 10, supplier_id: 1 },
    {
      id: 2,
      name: 'Thé',
      sku: 'TH',
      quantity: 2,
      reorder_level: 5,
      unit_price: 0.1,
      purchase_price: null,
      supplier_id: 4,
    },
    { id: 3, name: 'Sucre', sku: null, quantity: 3, reorder_level: 1, unit_price: 1.005, supplier_id: 99 },
  ];

  it('gives the supplier name among all rows, the level, the purchase price and the value, highest id first', () => {
    expect(
      inventoryLines(items, suppliers, '').map((l) => [l.item.id, l.supplierName, l.level, l.purchasePrice, l.value]),
    ).toEqual([
      [3, '', 'ok', 0, 3.02],
      [2, 'Atlas', 'low', 0, 0.2],
      [1, 'La Banque', 'out', 0, 0],
    ]);
  });

  it('searches accent-blind over name and SKU', () => {
    expect(inventoryLines(items, suppliers, 'CAFE').map((l) => l.item.id)).toEqual([1]);
    expect(inventoryLines(items, suppliers, 'f-0').map((l) => l.item.id)).toEqual([1]);
    expect(inventoryLines(null, null, '')).toEqual([]);
  });

  it('offers every supplier but the cheque counterparties', () => {
    expect(supplierChoices([...suppliers, { id: 5, name: 'Inconnue' }]).map((s) => s.id)).toEqual([4, 5]);
  });
});

describe('restockTarget', () => {
  const items = [{ id: 3 }, { id: 7 }];
  it.each([
    ['7', 7],
    ['07', 7],
    ['8', undefined], // no such product
    ['0', undefined],
    ['-3', undefined],
    ['', undefined],
    ['abc', undefined],
    [null, undefined],
  ])('restock=%j → %j', (restock, id) => {
    expect(restockTarget(items, restock)?.id).toBe(id);
  });
});
