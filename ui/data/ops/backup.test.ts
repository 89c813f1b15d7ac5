import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { backupTables, type BackupSnapshot } from '../rules/backup';
import { hasUnsavedChanges, resetChanges } from '../store/changes';
import { entityApi } from '../store/entityApi';
import { VALUES_PER_INSERT } from '../store/sql';
import { buildSnapshot, mergeImport } from './backup';

/** A small shop whose rows refer to each other across the tables. */
async function smallShop() {
  const supplier = await entityApi.create('suppliers', { name: 'Atlas' });
  const item = await entityApi.create('inventory_items', { name: 'Vis', quantity: 4, supplier_id: supplier.id });
  const client = await entityApi.create('clients', { name: 'Sara', total_amount: 120.5 });
  const cheque = await entityApi.create('cheques', { client_id: client.id, amount: 80, status: 'en attente' });
  await entityApi.create('cheque_payments', { cheque_id: cheque.id, amount: 30 });
  const invoice = await entityApi.create('invoices', {
    invoice_number: 'FA-2026-001',
    client_id: client.id,
    line_items: '[{"article_id":1,"quantity":2}]',
  });
  await entityApi.create('invoice_meta', { invoice_id: invoice.id, company_json: '{"name":"Atlas"}' });
  await entityApi.create('stock_movements', { item_id: item.id, quantity_change: -2, movement_type: 'sale' });
  resetChanges();
}

const rowCount = (s: BackupSnapshot) => Object.values(s.data).reduce((n, rows) => n + (rows?.length ?? 0), 0);

describe.each(adapterEnvironments)('backup snapshot and merge: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  const everything = () => Object.fromEntries(backupTables.map((t) => [t, env.rowsOf(t)]));

  it('an empty database gives 26 empty lists', async () => {
    const snapshot = await buildSnapshot(() => new Date('2026-03-04T05:06:07.089Z'));
    expect(snapshot.exportedAt).toBe('2026-03-04T05:06:07.089Z');
    expect(snapshot.data).toEqual(Object.fromEntries(backupTables.map((t) => [t, []])));
  });

  it('restores every row with its id into an empty database, skips them all on a second import, counts no change', async () => {
    await smallShop();
    const snapshot = await buildSnapshot();
    const stored = everything();
    expect(snapshot.data).toEqual(stored);
    expect(hasUnsavedChanges()).toBe(false);

    env.tearDown();
    env.setUp();
    expect(await mergeImport(snapshot)).toEqual({ added: rowCount(snapshot), skipped: 0 });
    expect(everything()).toEqual(stored);
    expect(await mergeImport(snapshot)).toEqual({ added: 0, skipped: rowCount(snapshot) });
    expect(everything()).toEqual(stored);
    expect(hasUnsavedChanges()).toBe(false);
  });

  it('keeps existing rows as they are and adds only the missing ones', async () => {
    await smallShop();
    const snapshot = await buildSnapshot();
    const clientId = snapshot.data.clients![0].id;
    await entityApi.update('clients', clientId as number, { name: 'Sara B.' });
    await entityApi.remove('suppliers', snapshot.data.suppliers![0].id as number); // with its product and movement
    const result = await mergeImport(snapshot);
    expect(result).toEqual({ added: 3, skipped: rowCount(snapshot) - 3 });
    expect(env.rowsOf('clients')[0].name).toBe('Sara B.');
    expect(env.rowsOf('suppliers')).toEqual(snapshot.data.suppliers);
    expect(env.rowsOf('stock_movements')).toEqual(snapshot.data.stock_movements);
  });

  it('a write failing part way leaves every table as it was', async () => {
    await smallShop();
    const snapshot = await buildSnapshot();
    env.tearDown();
    env.setUp();
    await entityApi.create('clients', { name: 'Déjà là' });
    const before = everything();
    env.failNextWrite('invoice_meta', 'disk full');
    const failure: unknown = await mergeImport(snapshot).then(
      () => 'no failure',
      (err: unknown) => err,
    );
    expect(String(failure instanceof Error ? failure.message : failure)).toContain('disk full');
    expect(everything()).toEqual(before);
  });
});

describe('backup merge into the shop database, many rows to a statement', () => {
  const env = adapterEnvironments[0];
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  // Movements of five columns, so `per` to a statement: twice that and one
  // more. The one at `per + 200` names its columns in another order, the
  // last one has no id.
  const per = VALUES_PER_INSERT / 5;
  const count = 2 * per + 1;
  const movements = (badAt?: number) =>
    Array.from({ length: count }, (_, i): Record<string, unknown> => {
      const [id, item_id, quantity_change] = [i === count - 1 ? null : i + 1, i === badAt ? 99 : 1, -i];
      const rest = { movement_type: 'sale', date: '2026-01-02' };
      return i === per + 200 ? { item_id, id, quantity_change, ...rest } : { id, item_id, quantity_change, ...rest };
    });
  const snapshot = (badAt?: number): BackupSnapshot => ({
    app: 'tavrune-manager',
    format: 1,
    exportedAt: '2026-01-02T00:00:00.000Z',
    data: {
      suppliers: [{ id: 1, name: 'Atlas' }],
      inventory_items: [{ id: 1, name: 'Vis', supplier_id: 1 }],
      stock_movements: movements(badAt),
    },
  });
  const inserts = () => env.statements().filter((q) => q.startsWith('INSERT INTO "stock_movements"')).length;

  it('sends the rows in statements of many rows, split at the bound and where the columns change', async () => {
    expect(await mergeImport(snapshot())).toEqual({ added: count + 2, skipped: 0 });
    // Rows 0 to per - 1; per to per + 199; the reordered row alone; the rest.
    expect(inserts()).toBe(4);
    const stored = env.rowsOf('stock_movements');
    expect(stored.map((r) => r.id)).toEqual(Array.from({ length: count }, (_, i) => i + 1));
    expect(stored[per + 200]).toMatchObject({ item_id: 1, quantity_change: -(per + 200) });
    expect(stored[per - 1].quantity_change).toBe(-(per - 1));
    expect(stored[per].quantity_change).toBe(-per);
    expect(stored[count - 1]).toMatchObject({ item_id: 1, quantity_change: -(count - 1) });
  });

  it.each([
    ['in the first statement', 0],
    ['right after a statement boundary', per],
    ['in the last statement', count - 2],
  ])('a row refused %s leaves every table as it was', async (_, badAt) => {
    await entityApi.create('clients', { name: 'Déjà là' });
    const before = Object.fromEntries(backupTables.map((t) => [t, env.rowsOf(t)]));
    await expect(mergeImport(snapshot(badAt))).rejects.toMatch(/FOREIGN KEY/);
    expect(Object.fromEntries(backupTables.map((t) => [t, env.rowsOf(t)]))).toEqual(before);
  });
});
