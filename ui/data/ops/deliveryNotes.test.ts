import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { deliveryNoteSave, LinkedDeliveryNote, StockShortage } from '../rules/deliveryNotes';
import { blankRow, rowWithItem, type EditorRow } from '../rules/documentEditor';
import { entityApi } from '../store/entityApi';
import { changeDeliveryStatus, deleteDeliveryNote, saveDeliveryNote } from './deliveryNotes';
import { deleteInvoice, saveInvoice } from './invoices';
import { invoiceSave } from '../rules/invoices';

// The clock sits either side of midnight in the tests' zone (Asia/Tokyo,
// UTC+9): 14:59 UTC is 23:59 on the 1st there, 15:01 UTC already the 2nd.
const BEFORE_MIDNIGHT = '2026-06-01T14:59:00Z';
const AFTER_MIDNIGHT = '2026-06-01T15:01:00Z';

describe.each(adapterEnvironments)('delivery notes and the stock: $name', (env) => {
  // The SQL adapter inserts a unit's movements in one statement, which the
  // database keeps whole or not at all: its first write to the movements
  // carries the second line's. Browser storage writes them one by one.
  const secondMovement = env.name.startsWith('SQL') ? 0 : 1;
  // So are the quantities of distinct products: one UPDATE for every line.
  const secondQuantity = secondMovement;
  let cafe: number;
  let the: number;
  beforeEach(async () => {
    env.setUp();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(BEFORE_MIDNIGHT));
    await entityApi.create('clients', { name: 'Amal' });
    cafe = (
      await entityApi.create('inventory_items', { name: 'Café', quantity: 10, unit_price: 12, purchase_price: 8 })
    ).id;
    the = (await entityApi.create('inventory_items', { name: 'Thé', quantity: 3, unit_price: 4 })).id;
  });
  afterEach(() => {
    vi.useRealTimers();
    env.tearDown();
  });

  const row = (id: number, quantity: number): EditorRow => ({
    ...rowWithItem(blankRow(), { id, name: id === cafe ? 'Café' : 'Thé', unit_price: 12, purchase_price: 8 }),
    quantity,
    amount: quantity * 12,
  });
  const form = (status: string, rows: EditorRow[], issueDate = '2026-05-20') =>
    deliveryNoteSave({
      number: 'BL-2026-001',
      proposedNumber: 'BL-2026-001',
      clientId: 1,
      issueDate,
      status,
      rows,
      discount: 0,
      vatRate: 0,
    });
  /** A stored note, written straight into its table. */
  const stored = async (status: string, lines: EditorRow[], issue_date: string | null = '2026-05-20') =>
    (
      await entityApi.create('delivery_notes', {
        delivery_number: 'BL-2026-009',
        client_id: 1,
        issue_date,
        status,
        line_items: JSON.stringify(lines),
        total_amount: 0,
      })
    ).id;
  const stock = () => env.rowsOf('inventory_items').map((r) => r.quantity);
  const movements = () =>
    env.rowsOf('stock_movements').map((m) => [m.item_id, m.quantity_change, m.movement_type, m.date]);
  const statusOf = (id: number) => env.rowsOf('delivery_notes').find((n) => n.id === id)?.status;
  const everything = () =>
    Object.fromEntries(
      [
        'delivery_notes',
        'delivery_note_meta',
        'delivery_note_remise',
        'inventory_items',
        'stock_movements',
        'invoices',
      ].map((t) => [t, env.rowsOf(t)]),
    );

  it.each([
    {
      what: 'new, delivered: taken out dated the issue date',
      act: async () => (await saveDeliveryNote(form('delivered', [row(cafe, 4), row(the, 1)]))).id,
      stock: [6, 2],
      moves: (c: number, t: number) => [
        [c, -4, 'delivery', '2026-05-20'],
        [t, -1, 'delivery', '2026-05-20'],
      ],
      status: 'delivered',
    },
    {
      what: 'new, draft: nothing moves',
      act: async () => (await saveDeliveryNote(form('draft', [row(cafe, 4)]))).id,
      stock: [10, 3],
      moves: () => [],
      status: 'draft',
    },
    {
      what: 'draft to delivered: taken out dated the issue date',
      act: async () => {
        const id = await stored('draft', [row(cafe, 4)]);
        expect(await changeDeliveryStatus(id, 'delivered')).toBe('draft');
        return id;
      },
      stock: [6, 3],
      moves: (c: number) => [[c, -4, 'delivery', '2026-05-20']],
      status: 'delivered',
    },
    {
      what: 'draft without issue date to delivered, before local midnight: dated today local',
      act: async () => {
        const id = await stored('draft', [row(cafe, 4)], null);
        await changeDeliveryStatus(id, 'delivered');
        return id;
      },
      stock: [6, 3],
      moves: (c: number) => [[c, -4, 'delivery', '2026-06-01']],
      status: 'delivered',
    },
    {
      what: 'an other status to delivered: taken out',
      act: async () => {
        const id = await stored('en_route', [row(the, 3)]);
        await changeDeliveryStatus(id, 'delivered');
        return id;
      },
      stock: [10, 0],
      moves: (_c: number, t: number) => [[t, -3, 'delivery', '2026-05-20']],
      status: 'delivered',
    },
    {
      what: 'delivered to draft after local midnight: put back dated the new local day',
      act: async () => {
        const id = await stored('delivered', [row(cafe, 4)]);
        vi.setSystemTime(new Date(AFTER_MIDNIGHT));
        await changeDeliveryStatus(id, 'draft');
        return id;
      },
      stock: [14, 3],
      moves: (c: number) => [[c, 4, 'delivery_cancel', '2026-06-02']],
      status: 'draft',
    },
    {
      what: 'an other status to draft: nothing moves',
      act: async () => {
        const id = await stored('en_route', [row(cafe, 4)]);
        await changeDeliveryStatus(id, 'draft');
        return id;
      },
      stock: [10, 3],
      moves: () => [],
      status: 'draft',
    },
    {
      what: 'delivered to invoiced and back by its invoice: nothing moves',
      act: async () => {
        const id = (await saveDeliveryNote(form('delivered', [row(cafe, 4)]))).id;
        const invoice = await saveInvoice(
          invoiceSave({
            number: 'FA-2026-001',
            proposedNumber: 'FA-2026-001',
            clientId: 1,
            issueDate: '2026-05-21',
            dueDate: '2026-06-05',
            status: 'pending',
            rows: [row(cafe, 4)],
            discount: 0,
            vatRate: 0,
            noteId: id,
          }),
        );
        expect(statusOf(id)).toBe('invoiced');
        await deleteInvoice(invoice);
        return id;
      },
      stock: [6, 3],
      moves: (c: number) => [[c, -4, 'delivery', '2026-05-20']],
      status: 'delivered',
    },
    {
      what: 'delivered, deleted: put back dated today local',
      act: async () => {
        const id = await stored('delivered', [row(cafe, 4), row(the, 2)]);
        await deleteDeliveryNote(id);
        return id;
      },
      stock: [14, 5],
      moves: (c: number, t: number) => [
        [c, 4, 'delivery_cancel', '2026-06-01'],
        [t, 2, 'delivery_cancel', '2026-06-01'],
      ],
      status: undefined,
    },
    {
      what: 'draft or other status, deleted: nothing moves',
      act: async () => {
        const a = await stored('draft', [row(cafe, 4)]);
        const b = await stored('en_route', [row(cafe, 4)]);
        await deleteDeliveryNote(a);
        await deleteDeliveryNote(b);
        return b;
      },
      stock: [10, 3],
      moves: () => [],
      status: undefined,
    },
  ])('$what', async ({ act, stock: quantities, moves, status }) => {
    const id = await act();
    expect(stock()).toEqual(quantities);
    expect(movements()).toEqual(moves(cafe, the));
    expect(statusOf(id)).toBe(status);
  });

  it('a note with no lines can be delivered: nothing checked or moved', async () => {
    const id = await stored('draft', []);
    await changeDeliveryStatus(id, 'delivered');
    expect(statusOf(id)).toBe('delivered');
    expect(movements()).toEqual([]);
  });

  it.each([
    ['a save', () => saveDeliveryNote(form('delivered', [row(the, 2), row(cafe, 1), row(the, 2)]))],
    [
      'a change to delivered',
      async () => changeDeliveryStatus(await stored('draft', [row(the, 2), row(cafe, 1), row(the, 2)]), 'delivered'),
    ],
  ])("%s with one product's rows together above its stock is refused, naming it once", async (_what, act) => {
    const error: unknown = await act().catch((e: unknown) => e);
    expect((error as StockShortage).short).toEqual([{ index: 0, name: 'Thé', requested: 4, available: 3 }]);
    expect([stock(), movements()]).toEqual([[10, 3], []]);
  });

  it('one product on two rows: after deliver, revert, deliver and delete, the stock is its start plus its movements', async () => {
    const id = await stored('draft', [row(the, 1), row(cafe, 1), row(the, 2)]);
    const start = stock();
    const sums = () =>
      [cafe, the].map((item, i) =>
        env
          .rowsOf('stock_movements')
          .reduce<number>((sum, m) => (m.item_id === item ? sum + Number(m.quantity_change) : sum), Number(start[i])),
      );
    await changeDeliveryStatus(id, 'delivered');
    expect(stock()).toEqual([9, 0]);
    await changeDeliveryStatus(id, 'draft');
    expect(stock()).toEqual(start);
    await changeDeliveryStatus(id, 'delivered');
    expect(stock()).toEqual(sums());
    await deleteDeliveryNote(id);
    expect(stock()).toEqual(start);
    expect(sums()).toEqual(start);
    expect(movements()).toHaveLength(12);
  });

  it.each([
    ['a save', () => saveDeliveryNote(form('delivered', [row(cafe, 4), row(the, 5)]))],
    [
      'a change to delivered',
      async () => changeDeliveryStatus(await stored('draft', [row(cafe, 4), row(the, 5)]), 'delivered'),
    ],
  ])('%s above the stock is refused with the short lines, nothing written', async (_what, act) => {
    const before = everything();
    const error: unknown = await act().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(StockShortage);
    expect((error as StockShortage).short).toEqual([{ index: 1, name: 'Thé', requested: 5, available: 3 }]);
    const after = everything();
    // The change of status works on a note stored just before: it stays a draft.
    after.delivery_notes = after.delivery_notes.filter((n) => !before.delivery_notes.some((b) => b.id === n.id));
    expect(after.delivery_notes.every((n) => n.status === 'draft')).toBe(true);
    expect(after.inventory_items).toEqual(before.inventory_items);
    expect(after.stock_movements).toEqual([]);
  });

  it('a product deleted since opening counts as 0 available and refuses the save', async () => {
    await entityApi.remove('inventory_items', the);
    const error: unknown = await saveDeliveryNote(form('delivered', [row(the, 1)])).catch((e: unknown) => e);
    expect((error as StockShortage).short).toEqual([{ index: 0, name: 'Thé', requested: 1, available: 0 }]);
    expect(env.rowsOf('delivery_notes')).toEqual([]);
  });

  it('a note an invoice refers to can neither change status nor be deleted, whatever its own mark', async () => {
    const id = await stored('delivered', [row(cafe, 4)]);
    await entityApi.create('invoices', { invoice_number: 'FA-1', client_id: 1, delivery_note_id: id, status: 'draft' });
    const before = everything();
    await expect(changeDeliveryStatus(id, 'draft')).rejects.toBeInstanceOf(LinkedDeliveryNote);
    await expect(deleteDeliveryNote(id)).rejects.toBeInstanceOf(LinkedDeliveryNote);
    expect(everything()).toEqual(before);
  });

  // Each unit failing at each of its writes: every table as it was.
  const failures: Array<[string, string, number, () => Promise<unknown>]> = [
    ['save: the header', 'delivery_notes', 0, () => saveDeliveryNote(form('delivered', [row(cafe, 4), row(the, 1)]))],
    ['save: the meta row', 'delivery_note_meta', 0, () => saveDeliveryNote(form('delivered', [row(cafe, 4)]))],
    ['save: the discount row', 'delivery_note_remise', 0, () => saveDeliveryNote(form('delivered', [row(cafe, 4)]))],
    [
      'save: the second line’s quantity',
      'inventory_items',
      secondQuantity,
      () => saveDeliveryNote(form('delivered', [row(cafe, 4), row(the, 1)])),
    ],
    [
      'save: the second line’s movement',
      'stock_movements',
      secondMovement,
      () => saveDeliveryNote(form('delivered', [row(cafe, 4), row(the, 1)])),
    ],
  ];
  it.each(failures)('%s failing leaves nothing written', async (_what, table, skip, act) => {
    const before = everything();
    env.failNextWrite(table, 'disk full', skip);
    await expect(act()).rejects.toThrow('disk full');
    expect(everything()).toEqual(before);
  });

  it.each([
    [
      'to delivered, at the second movement',
      'draft',
      'stock_movements',
      secondMovement,
      (id: number) => changeDeliveryStatus(id, 'delivered'),
    ],
    [
      'to delivered, at the status',
      'draft',
      'delivery_notes',
      0,
      (id: number) => changeDeliveryStatus(id, 'delivered'),
    ],
    [
      'to draft, at the second quantity',
      'delivered',
      'inventory_items',
      secondQuantity,
      (id: number) => changeDeliveryStatus(id, 'draft'),
    ],
    ['deleted, at the first movement', 'delivered', 'stock_movements', 0, (id: number) => deleteDeliveryNote(id)],
    ['deleted, at the removal', 'delivered', 'delivery_notes', 0, (id: number) => deleteDeliveryNote(id)],
  ])('a note %s failing: nothing changed', async (_what, status, table, skip, act) => {
    const id = await stored(status, [row(cafe, 4), row(the, 1)]);
    const before = everything();
    env.failNextWrite(table, 'disk full', skip);
    await expect(act(id)).rejects.toThrow('disk full');
    expect(everything()).toEqual(before);
  });
});
