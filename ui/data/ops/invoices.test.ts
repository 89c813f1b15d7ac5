import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { blankRow, rowWithItem } from '../rules/documentEditor';
import { invoiceSave, NoteNotInvoiceable } from '../rules/invoices';
import { entityApi } from '../store/entityApi';
import { deleteInvoice, saveInvoice } from './invoices';

const lines = JSON.stringify([
  { description: 'Café', quantity: 2, unit_price: 10, amount: 20, article_id: 1, article_name: 'Café' },
]);

function fromNote(noteId?: number) {
  return invoiceSave({
    number: 'FA-2025-001',
    proposedNumber: 'FA-2025-001',
    clientId: 1,
    issueDate: '2025-06-01',
    dueDate: '2025-06-16',
    status: 'draft',
    rows: [{ ...rowWithItem(blankRow(), { id: 1, name: 'Café', unit_price: 10 }), quantity: 2, amount: 20 }],
    discount: 2,
    vatRate: 20,
    noteId,
  });
}

describe.each(adapterEnvironments)('invoice units: $name', (env) => {
  beforeEach(async () => {
    env.setUp();
    await entityApi.create('clients', { name: 'Amal' });
    await entityApi.create('inventory_items', { name: 'Café', quantity: 8, unit_price: 10 });
    for (const status of ['delivered', 'draft']) {
      await entityApi.create('delivery_notes', { delivery_number: 'BL', client_id: 1, status, line_items: lines });
    }
  });
  afterEach(() => env.tearDown());

  const count = (table: string) => env.rowsOf(table).length;
  const noteStatus = (id: number) => env.rowsOf('delivery_notes').find((n) => n.id === id)?.status;

  it('saves from a note: invoice, meta, discount and the note invoiced; a delete puts the note back', async () => {
    const saved = await saveInvoice(fromNote(1));
    expect(saved).toMatchObject({ id: 1, delivery_note_id: 1, total_amount: 21.6 });
    expect([count('invoices'), count('invoice_meta'), count('invoice_remise')]).toEqual([1, 1, 1]);
    expect(noteStatus(1)).toBe('invoiced');
    await deleteInvoice(saved);
    expect([count('invoices'), count('invoice_meta'), count('invoice_remise')]).toEqual([0, 0, 0]);
    expect(noteStatus(1)).toBe('delivered');
    expect(env.rowsOf('inventory_items')[0]).toMatchObject({ quantity: 8 });
    expect(count('stock_movements')).toBe(0);
  });

  it('saving from a note and deleting the invoice read no document or client table whole', async () => {
    await entityApi.create('delivery_note_meta', { delivery_note_id: 1, company_json: '{"logo":"data:…"}' });
    const before = env.statements().length;
    await deleteInvoice(await saveInvoice(fromNote(1)));
    const whole = env
      .statements()
      .slice(before)
      .filter((q) => q.startsWith('SELECT') && !q.includes(' WHERE '))
      .map((q) => q.split('"')[1]);
    expect(whole.filter((table) => /^(invoice|delivery_note|client)/.test(table))).toEqual([]);
    expect(noteStatus(1)).toBe('delivered');
  });

  it('deleting an invoice whose note is a draft leaves the note a draft', async () => {
    const saved = await saveInvoice(fromNote(1));
    await entityApi.update('delivery_notes', 1, { status: 'draft' });
    await deleteInvoice(saved);
    expect(noteStatus(1)).toBe('draft');
  });

  it.each([
    ['a draft note', 2, () => undefined],
    ['a note already invoiced', 1, () => entityApi.update('delivery_notes', 1, { status: 'invoiced' })],
    [
      'a delivered note an invoice refers to',
      1,
      () => entityApi.create('invoices', { invoice_number: 'FA-0', client_id: 1, delivery_note_id: 1 }),
    ],
    ['a note that is gone', 9, () => undefined],
  ])('refuses an invoice from %s, writing nothing', async (_name, noteId, arrange) => {
    await arrange();
    const before = [count('invoices'), count('invoice_meta'), count('invoice_remise'), noteStatus(noteId)];
    await expect(saveInvoice(fromNote(noteId))).rejects.toBeInstanceOf(NoteNotInvoiceable);
    expect([count('invoices'), count('invoice_meta'), count('invoice_remise'), noteStatus(noteId)]).toEqual(before);
  });

  it('two saves of one note at the same instant make one invoice; the other is refused', async () => {
    const outcomes = await Promise.allSettled([saveInvoice(fromNote(1)), saveInvoice(fromNote(1))]);
    expect(outcomes.map((o) => o.status).sort()).toEqual(['fulfilled', 'rejected']);
    expect(outcomes.find((o) => o.status === 'rejected')).toMatchObject({ reason: expect.any(NoteNotInvoiceable) });
    expect([count('invoices'), count('invoice_meta'), count('invoice_remise'), noteStatus(1)]).toEqual([
      1,
      1,
      1,
      'invoiced',
    ]);
  });

  it.each([
    ['the discount row', 'invoice_remise'],
    ["the note's status", 'delivery_notes'],
  ])('a failed write of %s leaves nothing; a retry makes one invoice', async (_name, table) => {
    env.failNextWrite(table, 'disk I/O error');
    await expect(saveInvoice(fromNote(1))).rejects.toBeTruthy();
    expect([count('invoices'), count('invoice_meta'), count('invoice_remise')]).toEqual([0, 0, 0]);
    expect(noteStatus(1)).toBe('delivered');
    await saveInvoice(fromNote(1));
    expect(count('invoices')).toBe(1);
    expect(noteStatus(1)).toBe('invoiced');
  });

  it('a failed revert of the note keeps the invoice and the note as they were', async () => {
    const saved = await saveInvoice(fromNote(1));
    env.failNextWrite('delivery_notes', 'disk I/O error');
    await expect(deleteInvoice(saved)).rejects.toBeTruthy();
    expect([count('invoices'), count('invoice_meta'), count('invoice_remise')]).toEqual([1, 1, 1]);
    expect(noteStatus(1)).toBe('invoiced');
  });
});
