import { describe, expect, it } from 'vitest';
import {
  alertCounts,
  changeSign,
  initialCapital,
  lastMovements,
  lastMoveValues,
  latestMovements,
  lowList,
  movementLines,
  stockAlertRows,
  stockTotals,
  supplierCount,
  type StockMovement,
  type StockProduct,
} from './figures';

const product = (
  id: number,
  quantity: number | null,
  reorder_level: number | null,
  more: Partial<StockProduct> = {},
) => ({
  id,
  name: `P${id}`,
  quantity,
  reorder_level,
  ...more,
});

describe('stock levels of one product', () => {
  it.each([
    // quantity, threshold, alert status, missing
    [5, 5, 'low', 0],
    [0, 0, 'out', 0],
    [3, 5, 'low', 2],
    [-2, 4, 'out', 6],
    [2.5, 3, 'low', 0.5],
    [6, 5, undefined, undefined],
    [1, -1, undefined, undefined],
    [null, null, 'out', 0],
  ])('quantity %s, threshold %s: %s, missing %s', (quantity, level, status, missing) => {
    const rows = stockAlertRows([product(1, quantity, level)], []);
    expect(rows[0]?.status).toBe(status);
    expect(rows[0]?.needed).toBe(missing);
  });
});

describe('stockTotals', () => {
  it('sums value, units and units to restock over products above, at and below their thresholds', () => {
    const totals = stockTotals([
      product(1, 10, 2, { unit_price: 1.5 }), // above: nothing to restock
      product(2, 5, 5, { unit_price: 2 }), // at: low, nothing missing
      product(3, 1, 4, { unit_price: 10 }), // below: 3 missing
      product(4, 0, 3, { unit_price: 7 }), // out: 3 missing
      product(5, -2, 0, { unit_price: 4 }), // out below zero: 2 missing, negative value
      product(6, 3, null, { unit_price: null }),
    ]);
    expect(totals).toEqual({
      productCount: 6,
      stockValue: 15 + 10 + 10 + 0 - 8 + 0,
      totalUnits: 10 + 5 + 1 + 0 - 2 + 3,
      restockUnits: 0 + 0 + 3 + 3 + 2 + 0,
      lowCount: 4,
      outCount: 2,
    });
  });

  it('is all zeros for no product', () => {
    expect(stockTotals([])).toEqual({
      productCount: 0,
      stockValue: 0,
      totalUnits: 0,
      restockUnits: 0,
      lowCount: 0,
      outCount: 0,
    });
  });
});

it('supplierCount leaves out the cheque counterparties whatever their case, and counts "Inconnue"', () => {
  const names = ['La Banque', ' garantie ! ', 'Retourné au client', 'Inconnue', 'Atlas', 'Retourne au client'];
  expect(supplierCount(names.map((name, i) => ({ id: i + 1, name })))).toBe(3);
});

describe('the low products', () => {
  // Six low products stored with ids 1–6, and one above its threshold between them.
  const items = [
    product(1, 4, 5),
    product(2, 0, 5),
    product(3, 9, 5),
    product(4, 3, 5),
    product(5, 5, 5),
    product(6, -1, 5),
    product(7, 3, 5),
  ];

  it('the dashboard lists the five lowest ids, the alerts all six by quantity, ties in stored order', () => {
    expect(lowList(items).map((p) => p.id)).toEqual([1, 2, 4, 5, 6]);
    const rows = stockAlertRows(items, []);
    expect(rows.map((r) => r.item.id)).toEqual([6, 2, 4, 7, 1, 5]);
    expect(rows.map((r) => r.status)).toEqual(['out', 'out', 'low', 'low', 'low', 'low']);
    expect(alertCounts(rows)).toEqual({ out: 2, low: 4 });
  });

  it('each alert row carries its supplier by numeric id, or none', () => {
    const suppliers = [
      { id: 5, name: 'Atlas' },
      { id: 6, name: 'Sahara' },
    ];
    const rows = stockAlertRows(
      [product(1, 0, 1, { supplier_id: 6 }), product(2, 0, 1, { supplier_id: 9 }), product(3, 0, 1)],
      suppliers,
    );
    expect(rows.map((r) => r.supplier?.name)).toEqual(['Sahara', undefined, undefined]);
  });
});

describe('latestMovements', () => {
  const m = (id: number, date: string | null, item_id = 1, quantity_change = 1): StockMovement => ({
    id,
    item_id,
    quantity_change,
    movement_type: 'restock',
    date,
  });

  it.each([
    ['two movements on one date: the first stored comes first', [m(1, '2025-03-01'), m(2, '2025-03-01')], [1, 2]],
    [
      'the greatest date text first, ties in stored order, only four',
      [
        m(1, '2025-01-01'),
        m(2, '2025-03-01'),
        m(3, '2025-02-01'),
        m(4, '2025-03-01'),
        m(5, '2024-12-31'),
        m(6, '2025-02-01'),
      ],
      [2, 4, 3, 6],
    ],
    [
      'ties at the cut keep the earliest stored',
      [m(1, '2025-01-01'), m(2, '2025-01-01'), m(3, '2025-01-01'), m(4, '2025-01-01'), m(5, '2025-01-01')],
      [1, 2, 3, 4],
    ],
    [
      'dates compare as text; a missing date is the smallest',
      [m(1, null), m(2, '2025-1-9'), m(3, '2025-10-01')],
      [3, 2, 1],
    ],
    ['none', [], []],
  ])('%s', (_name, movements, ids) => {
    expect(latestMovements(movements, 4).map((x) => x.id)).toEqual(ids);
  });

  it('agrees with a stable sort of the whole list on a long mixed list', () => {
    const dates = ['2025-01-02', '2025-01-01', '2025-01-03'];
    const list = Array.from({ length: 200 }, (_, i) => m(i + 1, dates[(i * 7) % 3]!));
    const sorted = [...list].sort((a, b) => (a.date! < b.date! ? 1 : a.date! > b.date! ? -1 : 0));
    expect(latestMovements(list, 4)).toEqual(sorted.slice(0, 4));
    expect(latestMovements(list, 150)).toEqual(sorted.slice(0, 150));
  });

  it('names the product of each movement, or none when the product is gone', () => {
    const lines = movementLines(
      [m(1, '2025-01-01', 2, -3), m(2, '2025-01-01', 42, 0)],
      [product(2, 1, 1, { name: 'Café' })],
    );
    expect(lines.map((l) => [l.productName, l.incoming])).toEqual([
      ['Café', false],
      [undefined, true],
    ]);
  });
});

describe('lastMovements', () => {
  it('per product: the greatest date, the first stored on a tie', () => {
    const last = lastMovements([
      { id: 1, item_id: 1, quantity_change: 5, movement_type: 'restock', date: '2025-01-02' },
      { id: 2, item_id: 1, quantity_change: -1, movement_type: 'sale', date: '2025-01-03' },
      { id: 3, item_id: 1, quantity_change: 2, movement_type: 'restock', date: '2025-01-03' },
      { id: 4, item_id: 2, quantity_change: 1, movement_type: 'restock', date: '2025-01-01' },
    ]);
    expect(last.get(1)?.id).toBe(2);
    expect(last.get(2)?.id).toBe(4);
    expect(last.get(3)).toBeUndefined();
  });

  it('a stock-out of 10 from a stock of 3 is a last "sale" of 10', () => {
    // The stock stops at 0; the movement keeps the change that was asked for.
    const last = lastMovements([
      { id: 1, item_id: 7, quantity_change: 3, movement_type: 'restock', date: '2025-05-01' },
      { id: 2, item_id: 7, quantity_change: -10, movement_type: 'sale', date: '2025-05-02' },
    ]);
    expect(lastMoveValues(last.get(7)!)).toEqual({ type: 'sale', qty: 10, date: '2025-05-02' });
  });
});

it.each([
  [3, '+'],
  [0, ''],
  [-2, ''],
])('changeSign(%s) is "%s"', (change, sign) => {
  expect(changeSign(change)).toBe(sign);
});

it('initialCapital raises only the first letter', () => {
  expect(initialCapital('delivery_cancel · 2025-01-05')).toBe('Delivery_cancel · 2025-01-05');
  expect(initialCapital('')).toBe('');
});
