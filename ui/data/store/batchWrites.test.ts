import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { changeCount, resetChanges } from './changes';
import { getDatabase } from './database';
import { entityApi } from './entityApi';
import { transaction } from './transaction';

// Several rows changed by one call inside a unit: the same outcome in both
// adapters as the one-row calls made in turn.

describe.each(adapterEnvironments)('Tx.adjustNumbers and Tx.createMany: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  const quantities = () => env.rowsOf('inventory_items').map((r) => [r.id, r.quantity]);

  it('gives each row its own change, tells which rows exist, and counts one change per row', async () => {
    for (const quantity of [5, 10, 0.3]) await entityApi.create('inventory_items', { name: 'P', quantity });
    resetChanges();
    const found = await transaction((tx) =>
      tx.adjustNumbers(
        'inventory_items',
        'quantity',
        [
          { id: 1, delta: -2 },
          { id: 99, delta: 1 },
          { id: '2', delta: -20 },
          { id: 3, delta: -0.1 },
        ],
        { atLeastZero: true },
      ),
    );
    expect(found).toEqual([true, false, true, true]);
    expect(quantities()).toEqual([
      [1, 3],
      [2, 0],
      [3, 0.2],
    ]);
    expect(changeCount()).toBe(4);
    if (env.name.startsWith('SQL'))
      expect(env.statements().filter((q) => q.startsWith('UPDATE "inventory_items"'))).toHaveLength(1);
  });

  it('the same row twice: each change on the value the one before left; a change that is no number fails', async () => {
    await entityApi.create('inventory_items', { name: 'P', quantity: 5 });
    await transaction((tx) =>
      tx.adjustNumbers(
        'inventory_items',
        'quantity',
        [
          { id: 1, delta: -3 },
          { id: 1, delta: -3 },
          { id: 1, delta: 4 },
        ],
        { atLeastZero: true },
      ),
    );
    expect(quantities()).toEqual([[1, 4]]);
    await transaction((tx) =>
      tx.adjustNumbers('inventory_items', 'quantity', [
        { id: 1, delta: -3 },
        { id: 1, delta: -3 },
      ]),
    );
    expect(quantities()).toEqual([[1, -2]]);
    await expect(
      transaction((tx) =>
        tx.adjustNumbers('inventory_items', 'quantity', [
          { id: 1, delta: 1 },
          { id: 1, delta: Number.NaN },
        ]),
      ),
    ).rejects.toThrow(/not a finite change/);
    expect(quantities()).toEqual([[1, -2]]);
  });

  it('createMany inserts the rows in order with new ids and reads none back', async () => {
    await entityApi.create('inventory_items', { name: 'P', quantity: 5 });
    resetChanges();
    const result = await transaction((tx) =>
      tx.createMany('stock_movements', [
        { item_id: 1, quantity_change: -1, movement_type: 'sale', date: '2025-01-01' },
        { item_id: 1, quantity_change: 2, movement_type: 'restock', date: '2025-01-02' },
      ]),
    );
    expect(result).toBeUndefined();
    expect(env.rowsOf('stock_movements')).toEqual([
      { id: 1, item_id: 1, quantity_change: -1, movement_type: 'sale', date: '2025-01-01' },
      { id: 2, item_id: 1, quantity_change: 2, movement_type: 'restock', date: '2025-01-02' },
    ]);
    expect(changeCount()).toBe(2);
    if (env.name.startsWith('SQL'))
      expect(env.statements().filter((q) => q.startsWith('SELECT * FROM "stock_movements" WHERE id'))).toEqual([]);
  });
  it('createMany sends rows of the same columns as one statement; a row refused there leaves none of them', async () => {
    await entityApi.create('inventory_items', { name: 'P', quantity: 5 });
    await entityApi.create('inventory_items', { name: 'Q', quantity: 5 });
    const move = (item_id: number, date: string) => ({ item_id, quantity_change: -1, movement_type: 'sale', date });
    await transaction((tx) =>
      tx.createMany('stock_movements', [
        move(1, '2025-01-01'),
        move(2, '2025-01-02'),
        { item_id: 2, quantity_change: 3 },
        move(1, '2025-01-03'),
      ]),
    );
    expect(env.rowsOf('stock_movements').map((m) => [m.id, m.item_id, m.quantity_change, m.date ?? null])).toEqual([
      [1, 1, -1, '2025-01-01'],
      [2, 2, -1, '2025-01-02'],
      [3, 2, 3, null],
      [4, 1, -1, '2025-01-03'],
    ]);
    if (!env.name.startsWith('SQL')) return;
    expect(env.statements().filter((q) => q.startsWith('INSERT INTO "stock_movements"'))).toHaveLength(3);

    // The second row of one statement refused by the database: the first is not kept either.
    const db = await getDatabase();
    await db.execute(
      `CREATE TEMP TRIGGER refuse_second BEFORE INSERT ON stock_movements WHEN NEW.item_id = 2
       BEGIN SELECT RAISE(ABORT, 'second row refused'); END`,
    );
    const before = env.rowsOf('stock_movements');
    const statements = env.statements().length;
    await expect(
      transaction((tx) => tx.createMany('stock_movements', [move(1, '2025-02-01'), move(2, '2025-02-01')])),
    ).rejects.toThrow(/second row refused/);
    expect(
      env
        .statements()
        .slice(statements)
        .filter((q) => q.startsWith('INSERT')),
    ).toHaveLength(1);
    expect(env.rowsOf('stock_movements')).toEqual(before);
    await db.execute('DROP TRIGGER refuse_second');
  });
});
