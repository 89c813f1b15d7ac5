import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import type { CartLine } from '../rules/cart';
import type { CounterSale } from '../rules/checkout';
import { entityApi } from '../store/entityApi';
import { recordCounterSale } from './checkout';

const in2026 = new Date(2026, 5, 1);

describe.each(adapterEnvironments)('counter sale: $name', (env) => {
  // The SQL adapter inserts a unit's movements in one statement, which the
  // database keeps whole or not at all: its first write to the movements
  // carries the second line's. Browser storage writes them one by one.
  const secondMovement = env.name.startsWith('SQL') ? 0 : 1;
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  let cafe: number;
  let the: number;
  beforeEach(async () => {
    await entityApi.create('clients', { name: 'Amal' });
    cafe = (
      await entityApi.create('inventory_items', { name: 'Café', quantity: 5, unit_price: 12.5, purchase_price: 8 })
    ).id;
    the = (await entityApi.create('inventory_items', { name: 'Thé', quantity: 3, unit_price: 4 })).id;
  });

  const cart = (...lines: Array<[number, number]>): CartLine[] =>
    lines.map(([id, quantity]) => ({
      id,
      quantity,
      name: id === cafe ? 'Café' : 'Thé',
      unit_price: id === cafe ? 12.5 : 4,
    }));
  const sale = (lines: CartLine[], more: Partial<CounterSale> = {}): CounterSale => ({
    cart: lines,
    clientId: 1,
    number: 'BL-2026-001',
    proposedNumber: 'BL-2026-001',
    issueDate: '2026-06-01',
    now: in2026,
    ...more,
  });
  const tables = () => ({
    notes: env.rowsOf('delivery_notes'),
    stock: env.rowsOf('inventory_items').map((r) => r.quantity),
    movements: env.rowsOf('stock_movements'),
    meta: env.rowsOf('delivery_note_meta'),
    remise: env.rowsOf('delivery_note_remise'),
  });

  it('writes the delivered note with its lines, lowers each product and records one movement per line', async () => {
    const outcome = await recordCounterSale(sale(cart([cafe, 2], [the, 1]), { issueDate: '2026-05-20' }));
    expect(outcome.ok).toBe(true);
    const { notes, stock, movements, meta, remise } = tables();
    expect(notes).toEqual([
      {
        id: 1,
        delivery_number: 'BL-2026-001',
        client_id: 1,
        issue_date: '2026-05-20',
        status: 'delivered',
        line_items: JSON.stringify([
          {
            description: 'Café',
            quantity: 2,
            unit_price: 12.5,
            amount: 25,
            article_id: cafe,
            article_name: 'Café',
            article_purchase_price: 8,
          },
          {
            description: 'Thé',
            quantity: 1,
            unit_price: 4,
            amount: 4,
            article_id: the,
            article_name: 'Thé',
            article_purchase_price: 0,
          },
        ]),
        total_amount: 29,
      },
    ]);
    expect(outcome).toMatchObject({ ok: true, total: 29, note: { id: 1, delivery_number: 'BL-2026-001' } });
    expect(stock).toEqual([3, 2]);
    expect(movements.map(({ id: _id, ...m }) => m)).toEqual([
      { item_id: cafe, quantity_change: -2, movement_type: 'delivery', date: '2026-05-20' },
      { item_id: the, quantity_change: -1, movement_type: 'delivery', date: '2026-05-20' },
    ]);
    expect(meta).toEqual([]);
    expect(remise).toEqual([]);
  });

  it('refuses a short line with the short products only and writes nothing', async () => {
    const before = tables();
    const outcome = await recordCounterSale(sale(cart([cafe, 6], [the, 3])));
    expect(outcome).toEqual({ ok: false, shortfalls: [{ name: 'Café', requested: 6, available: 5 }] });
    expect(tables()).toEqual(before);
  });

  it('a product deleted since counts 0 available', async () => {
    await entityApi.remove('inventory_items', the);
    const outcome = await recordCounterSale(sale(cart([the, 1])));
    expect(outcome).toEqual({ ok: false, shortfalls: [{ name: 'Thé', requested: 1, available: 0 }] });
  });

  it('a failure in the second stock change leaves the note, the stock and the movements as they were', async () => {
    const before = tables();
    env.failNextWrite('stock_movements', 'injected failure', secondMovement);
    await expect(recordCounterSale(sale(cart([cafe, 1], [the, 1])))).rejects.toThrow(/injected failure/);
    expect(tables()).toEqual(before);
  });

  it('a kept proposal taken since gives the next free number; a typed one is stored as typed', async () => {
    await entityApi.create('delivery_notes', { delivery_number: 'BL-2026-001', client_id: 1 });
    const kept = await recordCounterSale(sale(cart([cafe, 1])));
    expect(kept).toMatchObject({ ok: true, note: { delivery_number: 'BL-2026-002' } });
    const typed = await recordCounterSale(sale(cart([cafe, 1]), { number: 'BL-2026-001 ' }));
    expect(typed).toMatchObject({ ok: true, note: { delivery_number: 'BL-2026-001 ' } });
  });

  it('a client deleted meanwhile fails the insert on its foreign key, and nothing is written', async () => {
    if (env.name.startsWith('browser')) return; // browser storage keeps no foreign keys
    const before = tables();
    await expect(recordCounterSale(sale(cart([cafe, 1]), { clientId: 99 }))).rejects.toThrow(/FOREIGN KEY/i);
    expect(tables()).toEqual(before);
  });

  it.each([
    ['a date that does not exist', { issueDate: '2026-02-30' }],
    ['free text in the date', { issueDate: '30/01/2026' }],
    ['no number', { number: '' }],
    ['no client', { clientId: 0 }],
    ['an empty cart', { cart: [] }],
  ])('refuses %s before writing anything', async (_, more) => {
    const before = tables();
    await expect(recordCounterSale(sale(cart([cafe, 1]), more))).rejects.toThrow(/incomplete sale/);
    expect(tables()).toEqual(before);
  });
});
