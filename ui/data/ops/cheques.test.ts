import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { migratedDatabase } from '../../testing/migrations';
import { VersementExceedsError, type ChequeFields } from '../rules/cheques';
import { resetChanges } from '../store/changes';
import { forgetDatabaseHandle } from '../store/database';
import { addChequePayment, removeCheque, removeChequePayment, saveCheque } from './cheques';

// The cheques' writes on a real SQLite database with the host's migrations
// and the column the schema repair adds. The first set-up reads the host's
// migrations, slow on a busy machine.

let shell: FakeShell;
beforeEach(() => {
  forgetDatabaseHandle();
  resetChanges();
  const db = migratedDatabase();
  db.exec('ALTER TABLE cheques ADD COLUMN payment_delay_days INTEGER DEFAULT 0');
  db.exec(`INSERT INTO clients (id, name, total_amount, paid_amount) VALUES (1, 'A', 5000, 200), (2, 'B', 5000, 50)`);
  db.exec(`INSERT INTO suppliers (id, name) VALUES (10, 'La Banque')`);
  shell = installFakeShell({ db });
}, 180_000);
afterEach(() => shell.uninstall());

const rows = (sql: string) => shell.db.prepare(sql).all() as Array<Record<string, unknown>>;
const paid = () => rows('SELECT id, paid_amount FROM clients ORDER BY id').map((c) => c.paid_amount);
const cheque = (id: number) => rows(`SELECT * FROM cheques WHERE id = ${id}`)[0];
const snapshot = () => ({
  cheques: rows('SELECT * FROM cheques ORDER BY id'),
  versements: rows('SELECT * FROM cheque_payments ORDER BY id'),
  paid: paid(),
});

const fields = (patch: Partial<ChequeFields> = {}): ChequeFields => ({
  client_id: 1,
  supplier_id: 10,
  cheque_number: 'C-1',
  amount: 1000,
  date: '2024-03-01',
  encaissement_date: null,
  payment_delay_days: 30,
  status: 'en attente',
  ...patch,
});
const versement = (chequeId: number, amount: number) => ({
  chequeId,
  amount,
  date: '2024-03-05',
  method: 'espèce',
  note: '  first  ',
  createdAt: '2024-03-05T10:00:00.000Z',
});
const clientsUpdate = /^UPDATE "clients" /;

describe('cheque writes', () => {
  it('versements move the status and the client paid amount; deleting one takes both back', async () => {
    const id = await saveCheque({ editingId: null, fields: fields() });
    expect(cheque(id)).toMatchObject({ status: 'en attente', payment_delay_days: 30, encaissement_date: null });
    expect(await addChequePayment(versement(id, 400))).toBe('en attente');
    expect(await addChequePayment(versement(id, 600))).toBe('encaissé');
    expect(cheque(id).status).toBe('encaissé');
    expect(paid()).toEqual([1200, 50]);
    expect(rows('SELECT note FROM cheque_payments')[0].note).toBe('first');
    await expect(addChequePayment(versement(id, 0.01))).rejects.toBeInstanceOf(VersementExceedsError);
    const [, last] = rows('SELECT id FROM cheque_payments ORDER BY id');
    expect(await removeChequePayment(Number(last.id))).toBe('en attente');
    expect(cheque(id).status).toBe('en attente');
    expect(paid()).toEqual([600, 50]);
  });

  it('a status is recomputed from the stored cheque, not from what the screen loaded', async () => {
    const id = await saveCheque({ editingId: null, fields: fields({ amount: 100 }) });
    // Another screen raised the amount after this one listed the cheque.
    shell.db.exec(`UPDATE cheques SET amount = 500 WHERE id = ${id}`);
    expect(await addChequePayment(versement(id, 100))).toBe('en attente');
  });

  it.each([
    // before, chosen in the form, versements, stored
    ['encaissé', 'rejeté', [], 'en attente'],
    ['en attente', 'rejeté', [1000], 'encaissé'],
    ['en attente', 'encaissé', [500], 'encaissé'],
    ['encaissé', 'rejeté', [1000], 'rejeté'],
    ['rejeté', 'en attente', [500], 'en attente'],
  ])('an edit from %s to %s with versements %j stores %s', async (before, chosen, amounts, stored) => {
    const id = await saveCheque({ editingId: null, fields: fields() });
    for (const a of amounts) await addChequePayment(versement(id, a));
    shell.db.exec(`UPDATE cheques SET status = '${before}' WHERE id = ${id}`);
    await saveCheque({ editingId: id, fields: fields({ status: chosen }) });
    expect(cheque(id).status).toBe(stored);
  });

  it('moving a cheque with 300 paid from A (paid 200) to B gives A 0 and B +300', async () => {
    const id = await saveCheque({ editingId: null, fields: fields() });
    await addChequePayment(versement(id, 300));
    shell.db.exec('UPDATE clients SET paid_amount = 200 WHERE id = 1');
    await saveCheque({ editingId: id, fields: fields({ client_id: 2 }) });
    expect(paid()).toEqual([0, 350]);
    expect(cheque(id).client_id).toBe(2);
  });

  it('deleting a cheque takes its versements with it and what they paid from its client', async () => {
    const id = await saveCheque({ editingId: null, fields: fields() });
    await addChequePayment(versement(id, 250));
    expect(paid()).toEqual([450, 50]);
    expect(await removeCheque(id)).toBe(true);
    expect(snapshot()).toEqual({ cheques: [], versements: [], paid: [200, 50] });
  });

  describe('a failure of the last statement leaves everything as it was', () => {
    const prepared = async () => {
      const id = await saveCheque({ editingId: null, fields: fields() });
      await addChequePayment(versement(id, 400));
      return id;
    };
    it.each([
      ['adding a versement', (id: number) => addChequePayment(versement(id, 600)), clientsUpdate, 0],
      [
        'deleting a versement',
        () => removeChequePayment(Number(rows('SELECT id FROM cheque_payments')[0].id)),
        clientsUpdate,
        0,
      ],
      ['deleting the cheque', (id: number) => removeCheque(id), clientsUpdate, 0],
      [
        'moving the cheque to another client',
        (id: number) => saveCheque({ editingId: id, fields: fields({ client_id: 2 }) }),
        clientsUpdate,
        1,
      ],
      [
        'editing the cheque down to what was paid',
        (id: number) => saveCheque({ editingId: id, fields: fields({ amount: 400 }) }),
        /^UPDATE "cheques" /,
        1,
      ],
    ])('%s', async (_name, action, match, skip) => {
      const id = await prepared();
      const before = snapshot();
      shell.failNext(match, 'injected failure', skip);
      await expect(action(id)).rejects.toBe('injected failure');
      expect(snapshot()).toEqual(before);
    });
  });
});
