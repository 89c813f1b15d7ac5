import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { hasUnsavedChanges, resetChanges } from './changes';
import { entityApi } from './entityApi';

// Reads that give a screen what it draws without the whole table: some
// columns, the latest few rows, the latest row of each group. Both adapters
// must give the same rows.

async function seedMoves(moves: Array<[number | null, number, string | null]>) {
  const products = [...new Set(moves.map(([id]) => id).filter((id): id is number => id !== null))];
  await entityApi.seed(
    'inventory_items',
    products.map((id) => ({ id, name: `P${id}` })),
  );
  for (const [item_id, quantity_change, date] of moves)
    await entityApi.create('stock_movements', { item_id, quantity_change, movement_type: 'sale', date });
}

describe.each(adapterEnvironments)('narrow reads: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  it('listColumns gives only the named columns of every row, by id, and counts no change', async () => {
    await entityApi.create('inventory_items', { name: 'Café', sku: 'CF', quantity: 2, unit_price: 12.5 });
    await entityApi.create('inventory_items', { name: 'Thé', sku: null, quantity: 0 });
    resetChanges();
    expect(await entityApi.listColumns('inventory_items', ['id', 'name', 'sku'])).toEqual([
      { id: 1, name: 'Café', sku: 'CF' },
      { id: 2, name: 'Thé', sku: null },
    ]);
    expect(hasUnsavedChanges()).toBe(false);
    await expect(entityApi.listColumns('inventory_items', [])).rejects.toThrow(/no column/);
  });

  it('listAtOrBelow: the rows whose value, as a number, is at or below their bound; none or text counts 0', async () => {
    const rows: Array<[string, unknown, unknown]> = [
      ['low', 2, 5],
      ['at', 5, 5],
      ['above', 6, 5],
      ['none', null, null],
      ['text', 'abc', 1],
      ['text bound', 3, 'x'],
      ['negative', -1, null],
      ['fraction', 5.5, 5.25],
    ];
    for (const [name, quantity, reorder_level] of rows)
      await entityApi.create('inventory_items', {
        name,
        quantity: quantity as number,
        reorder_level: reorder_level as number,
      });
    const picked = await entityApi.listAtOrBelow('inventory_items', ['id', 'name'], 'quantity', 'reorder_level');
    expect(picked).toEqual([
      { id: 1, name: 'low' },
      { id: 2, name: 'at' },
      { id: 4, name: 'none' },
      { id: 5, name: 'text' },
      { id: 7, name: 'negative' },
    ]);
  });

  it('listNewest: the rows of highest id, whole, lowest id first; all of them when fewer', async () => {
    await entityApi.seed(
      'inventory_items',
      [5, 2, 9, 1, 7].map((id) => ({ id, name: `P${id}`, sku: `S${id}`, quantity: id })),
    );
    resetChanges();
    const newest = await entityApi.listNewest('inventory_items', 3);
    expect(newest.map((r) => r.id)).toEqual([5, 7, 9]);
    expect(newest[2]).toMatchObject({ id: 9, name: 'P9', sku: 'S9', quantity: 9 });
    expect((await entityApi.listNewest('inventory_items', 10)).map((r) => r.id)).toEqual([1, 2, 5, 7, 9]);
    expect(await entityApi.listNewest('inventory_items', 0)).toEqual([]);
    expect(hasUnsavedChanges()).toBe(false);
  });

  it('latestBy: greatest text first, equal texts in stored order, none as the smallest', async () => {
    await seedMoves([
      [1, 1, '2025-01-02'],
      [2, 2, '2025-01-05'],
      [3, 3, null],
      [4, 4, '2025-01-02'],
      [5, 5, '2025-01-05'],
      [6, 6, '2024-12-31'],
    ]);
    const ids = async (limit: number) => (await entityApi.latestBy('stock_movements', 'date', limit)).map((m) => m.id);
    expect(await ids(4)).toEqual([2, 5, 1, 4]);
    expect(await ids(10)).toEqual([2, 5, 1, 4, 6, 3]);
    expect(await ids(0)).toEqual([]);
    expect((await entityApi.latestBy('stock_movements', 'date', 1))[0]).toMatchObject({
      item_id: 2,
      quantity_change: 2,
      movement_type: 'sale',
    });
  });

  it('latestPerGroup: one row per asked group, the greatest text, the first stored on a tie', async () => {
    await seedMoves([
      [1, 3, '2025-01-02'],
      [1, -10, '2025-01-02'],
      [2, 1, '2025-01-01'],
      [2, 2, '2025-03-01'],
      [3, 7, '2025-09-09'],
      [null, 9, '2026-01-01'],
      [2, 4, null],
    ]);
    const picked = await entityApi.latestPerGroup('stock_movements', 'item_id', 'date', [2, 1, 99]);
    expect(picked.map((m) => [m.id, m.item_id, m.quantity_change])).toEqual([
      [1, 1, 3],
      [4, 2, 2],
    ]);
    expect(await entityApi.latestPerGroup('stock_movements', 'item_id', 'date', [])).toEqual([]);
    expect((await entityApi.latestPerGroup('stock_movements', 'item_id', 'date', ['3'])).map((m) => m.id)).toEqual([5]);
  });

  it('latestPerGroup over more groups than one statement binds', async () => {
    await seedMoves([
      [7, 1, '2025-01-01'],
      [7, 2, '2025-02-01'],
      [12000, 3, '2025-01-01'],
    ]);
    const groups = Array.from({ length: 12001 }, (_, i) => i + 1);
    groups.push(7);
    const picked = await entityApi.latestPerGroup('stock_movements', 'item_id', 'date', groups);
    expect(picked.map((m) => m.id)).toEqual([2, 3]);
  });
});
