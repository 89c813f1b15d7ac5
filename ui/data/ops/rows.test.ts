import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { entityApi } from '../store/entityApi';
import { removeWithDependents } from './rows';

describe.each(adapterEnvironments)('removeWithDependents: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  const counts = () =>
    Object.fromEntries(
      ['suppliers', 'inventory_items', 'stock_movements', 'stock_alerts', 'cheques', 'cheque_payments'].map((t) => [
        t,
        env.rowsOf(t).length,
      ]),
    );

  /** A supplier with two products (one with two movements and an alert) and a cheque made out to it with a payment; and another supplier's product. */
  async function shop() {
    const supplier = (await entityApi.create('suppliers', { name: 'Atlas' })).id;
    const other = (await entityApi.create('suppliers', { name: 'Sud' })).id;
    const a = (await entityApi.create('inventory_items', { name: 'Café', supplier_id: supplier })).id;
    await entityApi.create('inventory_items', { name: 'Thé', supplier_id: supplier });
    await entityApi.create('inventory_items', { name: 'Sucre', supplier_id: other });
    for (const change of [5, -2])
      await entityApi.create('stock_movements', {
        item_id: a,
        quantity_change: change,
        movement_type: 'restock',
        date: '2025-03-01',
      });
    await entityApi.create('stock_alerts', { item_id: a });
    const cheque = (await entityApi.create('cheques', { supplier_id: supplier, amount: 100 })).id;
    await entityApi.create('cheque_payments', { cheque_id: cheque, amount: 40 });
    return { supplier };
  }

  it('deletes a supplier with its products, their movements and alerts, and its cheques with their payments', async () => {
    const { supplier } = await shop();
    const removed = await removeWithDependents('suppliers', supplier);
    expect(removed).toEqual({
      stock_movements: 2,
      stock_alerts: 1,
      inventory_items: 2,
      cheque_payments: 1,
      cheques: 1,
      suppliers: 1,
    });
    expect(counts()).toEqual({
      suppliers: 1,
      inventory_items: 1,
      stock_movements: 0,
      stock_alerts: 0,
      cheques: 0,
      cheque_payments: 0,
    });
  });

  it('a failure midway (the second product) deletes nothing', async () => {
    const { supplier } = await shop();
    const before = counts();
    env.failNextWrite('inventory_items', 'disk I/O error', 1);
    await expect(removeWithDependents('suppliers', supplier)).rejects.toBeTruthy();
    expect(counts()).toEqual(before);
  });
});
