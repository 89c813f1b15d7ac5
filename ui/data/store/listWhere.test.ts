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
});
