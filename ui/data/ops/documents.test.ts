import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { companySnapshotFrom, computeDocumentTotals, computeRemise, nextDocumentNumber } from '../rules/documents';
import { saveDocumentOn, type DocumentSave } from '../rules/documentSave';
import { deductStockOn } from '../rules/stockMoves';
import { hasUnsavedChanges, resetChanges } from '../store/changes';
import { entityApi } from '../store/entityApi';
import { transaction, type Tx } from '../store/transaction';
import { buildClientSnapshot, buildCompanySnapshot, buildDocumentSnapshots, saveDocument } from './documents';
import { upsertByForeignKey } from './rows';

const in2025 = new Date(2025, 5, 1);
const lines = [{ description: 'Café', quantity: 2, unit_price: 10, amount: 20, article_id: 1, article_name: 'Café' }];

function invoice(number: string, proposedNumber?: string): DocumentSave<'invoice'> {
  const totals = computeDocumentTotals(lines, 5, 20);
  return {
    kind: 'invoice',
    number,
    proposedNumber,
    now: in2025,
    header: {
      client_id: 1,
      issue_date: '2025-06-01',
      due_date: '2025-07-01',
      status: 'pending',
      line_items: JSON.stringify(lines),
      total_amount: totals.totalTtc,
    },
    vatRate: 20,
    remise: computeRemise(totals.subtotal, 5),
  };
}

describe.each(adapterEnvironments)('documents: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  const withoutIds = (table: string) => env.rowsOf(table).map(({ id: _id, ...rest }) => rest);

  // Documents belong to client 1, which the database's foreign keys want to exist.
  beforeEach(async () => {
    await entityApi.create('clients', { name: 'Amal', address: 'Rabat', phone: '0600', email: 'a@x.ma' });
  });

  async function identities() {
    await entityApi.create('client_extra', { client_id: 1, ice: 'ICE-C', if_tax: 'IF-C' });
    await entityApi.create('business_info', { name: 'Atlas', tax_id: 'IF-S', email: 's@x.ma' });
    await entityApi.create('business_extra', { ice: 'ICE-S', payment_terms: '30 jours' });
    await entityApi.create('business_tva', { tva_rate: 10 });
  }

  it('upsertByForeignKey creates the row holding the key, then updates that row', async () => {
    for (const n of [1, 2, 3, 4, 5, 6]) await entityApi.create('invoices', { invoice_number: `FA-${n}`, client_id: 1 });
    resetChanges();
    await upsertByForeignKey('invoice_meta', 'invoice_id', 4, { payment_terms: 'a' });
    expect(hasUnsavedChanges()).toBe(true);
    await upsertByForeignKey('invoice_meta', 'invoice_id', '4', { payment_terms: 'b' });
    expect(env.rowsOf('invoice_meta')).toMatchObject([{ invoice_id: 4, payment_terms: 'b' }]);
    // A field of the key's name wins on create.
    await upsertByForeignKey('invoice_meta', 'invoice_id', 5, { invoice_id: 6, payment_terms: 'c' });
    expect(env.rowsOf('invoice_meta')).toHaveLength(2);
    expect(env.rowsOf('invoice_meta')[1]).toMatchObject({ invoice_id: 6, payment_terms: 'c' });
  });

  it('builds the snapshots with their keys in order', async () => {
    await identities();
    const company = await buildCompanySnapshot();
    // The same 18 keys, in the same order, as the snapshot built from rows (its own test lists them).
    const fromRows = companySnapshotFrom({
      business_info: [],
      company_info: [],
      business_logo: [],
      business_extra: [],
      business_tva: [],
    });
    expect(Object.keys(company)).toEqual(Object.keys(fromRows));
    expect(Object.keys(company)).toHaveLength(18);
    expect(company).toMatchObject({ name: 'Atlas', companyId: 1, ice: 'ICE-S', tva_rate: 10 });
    const client = await buildClientSnapshot(1);
    expect(Object.keys(client)).toEqual(['id', 'name', 'address', 'phone', 'email', 'ice', 'if_tax']);
    expect(client).toEqual({
      id: 1,
      name: 'Amal',
      address: 'Rabat',
      phone: '0600',
      email: 'a@x.ma',
      ice: 'ICE-C',
      if_tax: 'IF-C',
    });
  });

  it('saves header, meta and discount rows exactly, and returns the stored header', async () => {
    await identities();
    const stored = await saveDocument(invoice('FA-2025-001', 'FA-2025-001'));
    expect(stored).toMatchObject({ id: 1, invoice_number: 'FA-2025-001', client_id: 1, total_amount: 18 });
    expect(withoutIds('invoices')).toEqual([
      expect.objectContaining({
        invoice_number: 'FA-2025-001',
        client_id: 1,
        issue_date: '2025-06-01',
        due_date: '2025-07-01',
        status: 'pending',
        line_items: JSON.stringify(lines),
        total_amount: 18,
      }),
    ]);
    const [meta] = withoutIds('invoice_meta');
    expect(meta).toEqual({
      invoice_id: 1,
      company_json: JSON.stringify({
        name: 'Atlas',
        tax_id: 'IF-S',
        companyId: 1,
        address: '',
        phone: '',
        email: 's@x.ma',
        patente: '',
        rc: '',
        logo: '',
        ice: 'ICE-S',
        cinss: '',
        legal_form: '',
        capital: '',
        city: '',
        rib: '',
        website: '',
        payment_terms: '30 jours',
        tva_rate: 20, // the editor's rate, not the stored 10
      }),
      client_json:
        '{"id":1,"name":"Amal","address":"Rabat","phone":"0600","email":"a@x.ma","ice":"ICE-C","if_tax":"IF-C"}',
      payment_terms: '30 jours',
    });
    expect(withoutIds('invoice_remise')).toEqual([
      { invoice_id: 1, remise_type: 'fixed', remise_value: 5, remise_amount: 5 },
    ]);
  });

  it('a failed discount write leaves no header and no meta', async () => {
    await identities();
    env.failNextWrite('invoice_remise', 'constraint failed');
    const outcome = await saveDocument(invoice('FA-2025-001', 'FA-2025-001')).then(
      () => 'saved',
      (err: unknown) => String(err),
    );
    expect(outcome).toMatch(/constraint failed/);
    expect([env.rowsOf('invoices'), env.rowsOf('invoice_meta'), env.rowsOf('invoice_remise')]).toEqual([[], [], []]);
    // A second attempt saves one document, not a second header.
    await saveDocument(invoice('FA-2025-001', 'FA-2025-001'));
    expect(env.rowsOf('invoices')).toHaveLength(1);
  });

  it('two saves started together with one kept proposal store two numbers', async () => {
    const proposal = nextDocumentNumber('FA-', await entityApi.list('invoices'), in2025);
    const [first, second] = await Promise.all([
      saveDocument(invoice(proposal, proposal)),
      saveDocument(invoice(proposal, proposal)),
    ]);
    expect([first.invoice_number, second.invoice_number]).toEqual(['FA-2025-001', 'FA-2025-002']);
    expect(env.rowsOf('invoices').map((r) => r.invoice_number)).toEqual(['FA-2025-001', 'FA-2025-002']);
  });

  it('a typed number is stored as typed, even when another document carries it', async () => {
    await saveDocument(invoice('FA-2025-001', 'FA-2025-001'));
    const typed = await saveDocument(invoice('FA-2025-001', 'FA-2025-002'));
    expect(typed.invoice_number).toBe('FA-2025-001');
    // No proposal given: the number is the user's own.
    await saveDocument(invoice('FA-2025-001'));
    expect(env.rowsOf('invoices').map((r) => r.invoice_number)).toEqual(['FA-2025-001', 'FA-2025-001', 'FA-2025-001']);
  });

  it('an editor adds its own writes to the unit: a failed deduction keeps no document', async () => {
    const item = await entityApi.create('inventory_items', { name: 'Café', quantity: 5 });
    const snapshots = await buildDocumentSnapshots(1);
    const note: DocumentSave<'delivery_note'> = {
      kind: 'delivery_note',
      number: 'BL-2025-001',
      proposedNumber: 'BL-2025-001',
      header: { client_id: 1, issue_date: '2025-06-01', status: 'delivered', line_items: '[]', total_amount: 20 },
      vatRate: 0,
      remise: computeRemise(20, 0),
    };
    env.failNextWrite('stock_movements', 'disk full');
    const outcome = await transaction(async (tx) => {
      await saveDocumentOn(tx, note, snapshots);
      await deductStockOn(tx, [{ article_id: item.id, quantity: 2 }], '2025-06-01');
    }).then(
      () => 'saved',
      (err: unknown) => String(err),
    );
    expect(outcome).toMatch(/disk full/);
    for (const table of ['delivery_notes', 'delivery_note_meta', 'delivery_note_remise', 'stock_movements'])
      expect(env.rowsOf(table)).toEqual([]);
    expect(env.rowsOf('inventory_items')).toMatchObject([{ quantity: 5 }]);

    await transaction(async (tx) => {
      await saveDocumentOn(tx, note, snapshots);
      await deductStockOn(tx, [{ article_id: item.id, quantity: 2 }], '2025-06-01');
    });
    expect(env.rowsOf('delivery_note_meta')).toMatchObject([{ delivery_note_id: 1, payment_terms: '' }]);
    expect(env.rowsOf('inventory_items')).toMatchObject([{ quantity: 3 }]);
  });
});

describe('documents in the database', () => {
  const [sql] = adapterEnvironments;
  beforeEach(() => sql.setUp());
  afterEach(() => sql.tearDown());

  it('a failed snapshot read gives {} and the save goes on', async () => {
    await entityApi.create('clients', { name: 'Amal' });
    await entityApi.create('business_info', { name: 'Atlas' });
    sql.failNextRead!('business_logo', 'disk I/O error');
    const stored = await saveDocument(invoice('FA-2025-001', 'FA-2025-001'));
    expect(stored.id).toBe(1);
    expect(sql.rowsOf('invoice_meta')).toMatchObject([
      {
        company_json: '{"tva_rate":20}',
        client_json: '{"id":1,"name":"Amal","address":"","phone":"","email":"","ice":"","if_tax":""}',
        payment_terms: '',
      },
    ]);
  });
});

describe('a header back without an id', () => {
  it('gets no meta and no discount row', async () => {
    const writes: string[] = [];
    const tx = {
      list: async () => [],
      create: async (table: string, row: Record<string, unknown>) => {
        writes.push(table);
        return table === 'quotes' ? { ...row } : { ...row, id: 1 };
      },
      update: async () => ({}),
    } as unknown as Tx;
    const stored = await saveDocumentOn(
      tx,
      {
        kind: 'quote',
        number: 'DEV-2025-001',
        header: { client_id: 1, status: 'draft' },
        vatRate: 0,
        remise: computeRemise(0, 0),
      },
      { company: {}, client: {} },
    );
    expect(stored).toEqual({ quote_number: 'DEV-2025-001', client_id: 1, status: 'draft' });
    expect(writes).toEqual(['quotes']);
  });
});
