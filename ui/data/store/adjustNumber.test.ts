import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { hasUnsavedChanges, resetChanges } from './changes';
import { entityApi } from './entityApi';
import { transaction } from './transaction';

describe.each(adapterEnvironments)('Tx.adjustNumber: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  const quantity = (id: unknown) => env.rowsOf('inventory_items').find((r) => r.id === id)?.quantity;

  it.each([
    ['adds to the stored value', 5, -3, true, 2],
    ['stops at 0 when asked', 2, -5, true, 0],
    ['goes below 0 when not asked', 2, -5, false, -3],
    ['reads NULL as 0', null, 1.5, false, 1.5],
    ['rounds to 6 decimals', 0.1, 0.2, false, 0.3],
  ])('%s', async (_name, stored, delta, atLeastZero, expected) => {
    const item = await entityApi.create('inventory_items', { name: 'P', quantity: stored });
    resetChanges();
    const found = await transaction((tx) =>
      tx.adjustNumber('inventory_items', item.id, 'quantity', delta, { atLeastZero }),
    );
    expect(found).toBe(true);
    expect(quantity(item.id)).toBe(expected);
    expect(hasUnsavedChanges()).toBe(true);
  });

  it('ten restocks of 0.1 make exactly 1', async () => {
    const item = await entityApi.create('inventory_items', { name: 'P', quantity: 0 });
    for (let i = 0; i < 10; i++)
      await transaction((tx) => tx.adjustNumber('inventory_items', item.id, 'quantity', 0.1));
    expect(quantity(item.id)).toBe(1);
  });

  it.each([[999], [null], [undefined], ['']])('tells that no row has the id %j, and writes nothing', async (id) => {
    await entityApi.create('inventory_items', { name: 'P', quantity: 4 });
    const before = env.rowsOf('inventory_items');
    expect(await transaction((tx) => tx.adjustNumber('inventory_items', id as number, 'quantity', 1))).toBe(false);
    expect(env.rowsOf('inventory_items')).toEqual(before);
  });

  it('refuses a change that is no finite number, failing the unit', async () => {
    const item = await entityApi.create('inventory_items', { name: 'P', quantity: 4 });
    await expect(
      transaction(async (tx) => {
        await tx.update('inventory_items', item.id, { name: 'renamed' });
        await tx.adjustNumber('inventory_items', item.id, 'quantity', Number.NaN);
      }),
    ).rejects.toThrow(/not a finite change for inventory_items.quantity/);
    expect(env.rowsOf('inventory_items')).toMatchObject([{ name: 'P', quantity: 4 }]);
  });
});

describe('Tx.adjustNumber in the database', () => {
  const [sql] = adapterEnvironments;
  beforeEach(() => sql.setUp());
  afterEach(() => sql.tearDown());

  it('is one relative statement, so it starts from the value stored when it runs', async () => {
    const item = await entityApi.create('inventory_items', { name: 'P', quantity: 5 });
    await transaction((tx) => tx.adjustNumber('inventory_items', item.id, 'quantity', -3, { atLeastZero: true }));
    expect(sql.statements()).toContain(
      'UPDATE "inventory_items" SET "quantity" = MAX(0, ROUND(COALESCE("quantity", 0) + $1, 6)) WHERE id = $2',
    );
  });
});
