import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import type { ClientForm } from '../rules/clients';
import { adjustClientPaidOn } from '../rules/payments';
import { entityApi } from '../store/entityApi';
import { transaction } from '../store/transaction';
import { recordClientPayment, removeClientPayment, saveClient, saveInvoiceNote } from './clients';

const form = (fields: Partial<ClientForm> = {}): ClientForm => ({
  name: 'Amina',
  phone: '0661',
  email: '',
  address: '',
  ice: ' 001234 ',
  ifTax: '77',
  total: '1000',
  paid: '0',
  method: 'espèce',
  paidDate: '',
  ...fields,
});

describe.each(adapterEnvironments)('client operations: $name', (env) => {
  // The first set-up reads the host's migrations, slow on a busy machine.
  beforeEach(() => env.setUp(), 60_000);
  afterEach(() => env.tearDown());

  const pick = (table: string, ...columns: string[]) =>
    env.rowsOf(table).map((row) => Object.fromEntries(columns.map((c) => [c, row[c]])));
  const paid = (id: number) => env.rowsOf('clients').find((c) => c.id === id)?.paid_amount;

  it('a save creates the extra and method rows once; a re-save updates them and keeps the added date', async () => {
    const id = await saveClient({ editingId: null, form: form(), hadMethodRow: false, today: '2026-12-17' });
    expect(pick('clients', 'id', 'name', 'total_amount', 'paid_amount', 'added_date', 'paid_date')).toEqual([
      { id, name: 'Amina', total_amount: 1000, paid_amount: 0, added_date: '2026-12-17', paid_date: '' },
    ]);
    expect(pick('client_extra', 'client_id', 'ice', 'if_tax')).toEqual([
      { client_id: id, ice: '001234', if_tax: '77' },
    ]);
    expect(pick('client_payment_methods', 'client_id', 'method')).toEqual([{ client_id: id, method: 'espèce' }]);

    await saveClient({
      editingId: id,
      form: form({ name: 'Amina B.', ice: '999', method: 'chèque', paid: '1000', paidDate: ' 2026-12-20 ' }),
      hadMethodRow: true,
      today: '2027-01-01',
    });
    expect(pick('clients', 'name', 'paid_amount', 'added_date', 'paid_date')).toEqual([
      { name: 'Amina B.', paid_amount: 1000, added_date: '2026-12-17', paid_date: '2026-12-20' },
    ]);
    expect(pick('client_extra', 'client_id', 'ice')).toEqual([{ client_id: id, ice: '999' }]);
    expect(pick('client_payment_methods', 'client_id', 'method')).toEqual([{ client_id: id, method: 'chèque' }]);
  });

  it('a save that fails on its method row writes nothing', async () => {
    env.failNextWrite('client_payment_methods', 'injected failure');
    await expect(
      saveClient({ editingId: null, form: form(), hadMethodRow: false, today: '2026-12-17' }),
    ).rejects.toThrow('injected failure');
    for (const table of ['clients', 'client_extra', 'client_payment_methods']) expect(env.rowsOf(table)).toEqual([]);
  });

  it('a paid date that is not a calendar date is refused before anything is written', async () => {
    await expect(
      saveClient({ editingId: null, form: form({ paidDate: '17/12/2026' }), hadMethodRow: false, today: '2026-12-17' }),
    ).rejects.toThrow();
    expect(env.rowsOf('clients')).toEqual([]);
  });

  it('a payment raises the paid amount from the stored value; its deletion takes it back, never below 0', async () => {
    const { id } = await entityApi.create('clients', { name: 'K', total_amount: 1000, paid_amount: 100 });
    // Another screen moved the paid amount after this one loaded it.
    await entityApi.update('clients', id, { paid_amount: 300 });
    const payment = await recordClientPayment({
      clientId: id,
      amount: 250,
      date: '2026-12-17',
      method: 'espèce',
      createdAt: '2026-12-17T10:00:00.000Z',
    });
    expect(paid(id)).toBe(550);
    expect(pick('client_payments', 'client_id', 'amount', 'date', 'method')).toEqual([
      { client_id: id, amount: 250, date: '2026-12-17', method: 'espèce' },
    ]);

    const big = await recordClientPayment({
      clientId: id,
      amount: 500,
      date: '2026-12-17',
      method: 'mixte',
      createdAt: '',
    });
    await entityApi.update('clients', id, { paid_amount: 300 });
    expect(await removeClientPayment(big.id)).toBe(true);
    expect(paid(id)).toBe(0);
    expect(await removeClientPayment(big.id)).toBe(false);
    expect(pick('client_payments', 'id')).toEqual([{ id: payment.id }]);
  });

  it('a payment whose client update fails, or which names no client, writes nothing', async () => {
    const { id } = await entityApi.create('clients', { name: 'K', paid_amount: 100 });
    env.failNextWrite('clients', 'injected failure');
    const payment = { clientId: id, amount: 250, date: '2026-12-17', method: 'espèce', createdAt: '' };
    await expect(recordClientPayment(payment)).rejects.toThrow('injected failure');
    await expect(recordClientPayment({ ...payment, clientId: 0 })).rejects.toThrow();
    await expect(recordClientPayment({ ...payment, clientId: id + 1 })).rejects.toThrow();
    await expect(recordClientPayment({ ...payment, date: '2026-13-01' })).rejects.toThrow();
    expect(env.rowsOf('client_payments')).toEqual([]);
    expect(paid(id)).toBe(100);
  });

  it('moves the paid amount in cents, and nothing for client 0 or no change', async () => {
    const { id } = await entityApi.create('clients', { name: 'K', total_amount: 60.6, paid_amount: null });
    for (const amount of [10.1, 20.2, 30.3])
      await recordClientPayment({ clientId: id, amount, date: '2026-12-17', method: 'espèce', createdAt: '' });
    expect(paid(id)).toBe(60.6);
    expect(await transaction((tx) => adjustClientPaidOn(tx, 0, 50))).toBe(false);
    expect(await transaction((tx) => adjustClientPaidOn(tx, id, 0.001))).toBe(false);
    expect(await transaction((tx) => adjustClientPaidOn(tx, String(id), -100))).toBe(true);
    expect(paid(id)).toBe(0);
  });

  it('the note: created, then updated on its last row, then cleared to "" with the row kept', async () => {
    const client = await entityApi.create('clients', { name: 'K' });
    const { id } = await entityApi.create('invoices', { client_id: client.id, invoice_number: 'F-1' });
    await saveInvoiceNote(id, '');
    expect(env.rowsOf('invoice_note')).toEqual([]);
    await saveInvoiceNote(id, 'livré');
    expect(pick('invoice_note', 'invoice_id', 'notes')).toEqual([{ invoice_id: id, notes: 'livré' }]);
    await saveInvoiceNote(id, 'payé');
    expect(pick('invoice_note', 'invoice_id', 'notes')).toEqual([{ invoice_id: id, notes: 'payé' }]);
    await saveInvoiceNote(id, '');
    expect(pick('invoice_note', 'invoice_id', 'notes')).toEqual([{ invoice_id: id, notes: '' }]);
  });
});
