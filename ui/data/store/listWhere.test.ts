import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { hasUnsavedChanges, resetChanges } from './changes';
import { entityApi } from './entityApi';
import { transaction } from './transaction';

describe.each(adapterEnvironments)('Tx.listWhere: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  it('gives the rows whose column holds one of the values, by id, and counts no change', async () => {
    for (const [name, sku] of [
      ['Café', 'CF'],
      ['Thé', null],
      ['Sucre', 'SU'],
      ['Lait', 'CF'],
    ])
      await entityApi.create('inventory_items', { name: name!, sku });
    resetChanges();
    const [byId, bySku, none, nulls] = await transaction(async (tx) => [
      (await tx.listWhere('inventory_items', 'id', [3, '1', 99])).map((r) => r.name),
      (await tx.listWhere('inventory_items', 'sku', ['CF'])).map((r) => r.name),
      await tx.listWhere('inventory_items', 'id', []),
      await tx.listWhere('inventory_items', 'sku', [null]),
    ]);
    expect(byId).toEqual(['Café', 'Sucre']);
    expect(bySku).toEqual(['Café', 'Lait']);
    expect(none).toEqual([]);
    expect(nulls).toEqual([]);
    expect(hasUnsavedChanges()).toBe(false);
  });

  // Past 32,766 values one statement could not bind them all.
  const fillers = (n: number) => Array.from({ length: n }, (_, i) => 1000 + i);
  it.each([
    ['the matches at both ends', [3, ...fillers(40_000), 1], [1, 3]],
    ['a value repeated far apart', [2, ...fillers(40_000), 2, '2'], [2]],
    ['a match right after a chunk', [...fillers(5_000), 1, ...fillers(30_000)], [1]],
    ['none matching', fillers(33_000), []],
  ])('listWhereIn with %s among many values gives each row once, by id', async (_, values, ids) => {
    for (const name of ['Café', 'Thé', 'Sucre']) await entityApi.create('inventory_items', { name });
    expect((await entityApi.listWhereIn('inventory_items', 'id', values)).map((r) => r.id)).toEqual(ids);
  });
});
