import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { deductStockOn, StockLimitError } from '../rules/stockMoves';
import { entityApi } from '../store/entityApi';
import { transaction } from '../store/transaction';
import { applyStockChange, deductStock, restoreStock } from './stock';

describe.each(adapterEnvironments)('stock operations: $name', (env) => {
  // The SQL adapter inserts a unit's movements in one statement, which the
  // database keeps whole or not at all: its first write to the movements
  // carries the second line's. Browser storage writes them one by one.
  const secondMovement = env.name.startsWith('SQL') ? 0 : 1;
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  const stock = () => env.rowsOf('inventory_items').map((r) => [r.id, r.quantity]);
  const movements = () =>
    env.rowsOf('stock_movements').map(({ item_id, quantity_change, movement_type, date }) => ({
      item_id,
      quantity_change,
      movement_type,
      date,
    }));

  async function products(...quantities: number[]) {
    const ids: number[] = [];
    for (const [i, quantity] of quantities.entries())
      ids.push((await entityApi.create('inventory_items', { name: `P${i + 1}`, quantity })).id);
    return ids;
  }

  it('deducts each line with its movement, skipping what moves nothing', async () => {
    const [a, b] = await products(5, 10);
    await deductStock(
      [
        { article_id: a, quantity: 3 },
        { article_id: 0, quantity: 2 }, // no product
        { article_id: b, quantity: 0 }, // nothing to move
        { article_id: b, quantity: 'x' },
        null,
        { article_id: 999, quantity: 1 }, // a product deleted since
        { article_id: String(b), quantity: 2.5 },
      ],
      '2025-03-01',
    );
    expect(stock()).toEqual([
      [a, 2],
      [b, 7.5],
    ]);
    expect(movements()).toEqual([
      { item_id: a, quantity_change: -3, movement_type: 'delivery', date: '2025-03-01' },
      { item_id: b, quantity_change: -2.5, movement_type: 'delivery', date: '2025-03-01' },
    ]);
  });

  it('stops the stock at 0 but records every quantity asked for', async () => {
    const [a] = await products(5);
    await deductStock(
      [
        { article_id: a, quantity: 3 },
        { article_id: a, quantity: 4 },
      ],
      '2025-03-01',
      'delivery',
    );
    expect(stock()).toEqual([[a, 0]]);
    expect(movements().map((m) => m.quantity_change)).toEqual([-3, -4]);
  });

  it('restores the lines with their movements; a deleted product is skipped', async () => {
    const [a] = await products(1);
    await restoreStock(
      [
        { article_id: a, quantity: 2 },
        { article_id: 42, quantity: 5 },
      ],
      '2025-03-02',
    );
    expect(stock()).toEqual([[a, 3]]);
    expect(movements()).toEqual([
      { item_id: a, quantity_change: 2, movement_type: 'delivery_cancel', date: '2025-03-02' },
    ]);
  });

  it("a failure on the second line's movement changes no quantity and writes no movement", async () => {
    const [a, b] = await products(5, 10);
    await deductStock([{ article_id: a, quantity: 1 }], '2025-03-01');
    const before = { stock: stock(), movements: movements() };
    env.failNextWrite('stock_movements', 'disk full', secondMovement);
    const lines = [
      { article_id: a, quantity: 1 },
      { article_id: b, quantity: 2 },
    ];
    const outcome = await deductStock(lines, '2025-03-02').then(
      () => 'resolved',
      (err: unknown) => String(err),
    );
    expect(outcome).toMatch(/disk full/);
    expect({ stock: stock(), movements: movements() }).toEqual(before);
  });

  it('a sale that fails after its deduction keeps neither its note nor the stock moved', async () => {
    const [a] = await products(5);
    await expect(
      transaction(async (tx) => {
        await tx.create('delivery_notes', { delivery_number: 'BL-2025-001', status: 'delivered' });
        await deductStockOn(tx, [{ article_id: a, quantity: 2 }], '2025-03-01');
        throw new Error('refused after the deduction');
      }),
    ).rejects.toThrow('refused after the deduction');
    expect([env.rowsOf('delivery_notes'), stock(), movements()]).toEqual([[], [[a, 5]], []]);
  });

  it('a restock made while a deduction waits counts in the final quantity', async () => {
    const [a] = await products(5);
    // Another unit holds the data lock; both writes wait for it.
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const busy = transaction(async (tx) => {
      await tx.list('inventory_items');
      await gate;
    });
    const deduction = deductStock([{ article_id: a, quantity: 3 }], '2025-03-01');
    const restock = applyStockChange(a, 10, 'restock', '2025-03-01');
    release();
    await Promise.all([busy, deduction, restock]);
    expect(stock()).toEqual([[a, 12]]);
    expect(movements().map((m) => [m.movement_type, m.quantity_change])).toEqual([
      ['delivery', -3],
      ['restock', 10],
    ]);
  });

  it.each([
    ['a restock', 5, 2.5, 'restock', 7.5, true],
    ['a stock-out within the stock', 5, -2, 'sale', 3, true],
    ['a stock-out beyond the stock: 0, and the whole change recorded', 3, -10, 'sale', 0, true],
  ] as const)('the movement panel: %s', async (_name, start, change, type, after, moved) => {
    const [a] = await products(start);
    expect(await applyStockChange(a, change, type, '2025-03-03')).toBe(moved);
    expect(stock()).toEqual([[a, after]]);
    expect(movements()).toEqual([{ item_id: a, quantity_change: change, movement_type: type, date: '2025-03-03' }]);
  });

  it.each([
    ['a restock kept to 6 decimals', 3, 0.1234567, 'restock', 3.123457, 0.123457],
    ['a stock-out kept to 6 decimals', 3, -0.1234567, 'sale', 2.876543, -0.123457],
  ] as const)(
    'the movement panel records the change the stock took: %s',
    async (_n, start, change, type, after, took) => {
      const [a] = await products(start);
      expect(await applyStockChange(a, change, type, '2025-03-03')).toBe(true);
      expect(stock()).toEqual([[a, after]]);
      expect(movements().map((m) => m.quantity_change)).toEqual([took]);
    },
  );

  it('a restock past one billion is refused with nothing written; up to it is taken', async () => {
    const [a] = await products(999999999.5);
    await expect(applyStockChange(a, 0.6, 'restock', '2025-03-03')).rejects.toBeInstanceOf(StockLimitError);
    expect([stock(), movements()]).toEqual([[[a, 999999999.5]], []]);
    expect(await applyStockChange(a, 0.5, 'restock', '2025-03-03')).toBe(true);
    expect(stock()).toEqual([[a, 1000000000]]);
  });

  it.each([
    ['a product that is gone', 99, 1],
    ['no product', null, 1],
    ['a zero change', 'first', 0],
    ['a change that is no number', 'first', Number.NaN],
  ])('the movement panel writes nothing for %s', async (_name, id, change) => {
    const [a] = await products(5);
    expect(await applyStockChange(id === 'first' ? a : id, change, 'restock', '2025-03-03')).toBe(false);
    expect([stock(), movements()]).toEqual([[[a, 5]], []]);
  });
});
