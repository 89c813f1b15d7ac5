import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { migratedDatabase } from '../../testing/migrations';
import { hasUnsavedChanges, resetChanges } from './changes';
import { forgetDatabaseHandle, getDatabase } from './database';
import { currentAdapter, entityApi, installDesktopShim } from './entityApi';
import { sqlAdapter, sqlRowOps } from './sqlAdapter';
import { storageAdapter } from './storageAdapter';
import { transaction, type Tx } from './transaction';

let shell: FakeShell | undefined;

beforeEach(() => {
  forgetDatabaseHandle();
  resetChanges();
});

afterEach(() => {
  shell?.uninstall();
  shell = undefined;
  localStorage.clear();
  vi.restoreAllMocks();
});

/** Counts the changes that `work` records. */
async function changesDuring(work: () => Promise<unknown>): Promise<boolean> {
  resetChanges();
  await work().catch(() => undefined);
  return hasUnsavedChanges();
}

// One contract, two adapters: the SQL adapter over a real SQLite database with
// the host's migrations, and the browser-storage adapter.
const environments = [
  {
    name: 'SQL adapter (desktop)',
    setUp: () => {
      shell = installFakeShell({ db: migratedDatabase() });
    },
    rowsOf: (table: string) => shell!.db.prepare(`SELECT * FROM "${table.replace(/"/g, '""')}" ORDER BY id`).all(),
  },
  {
    name: 'browser-storage adapter',
    setUp: () => {},
    rowsOf: (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]') as unknown[],
  },
];

describe.each(environments)('entityApi contract: $name', ({ setUp, rowsOf }) => {
  beforeEach(setUp);

  it('creates, lists, updates and removes; every write counts a change, a list does not', async () => {
    expect(await changesDuring(() => entityApi.list('clients'))).toBe(false);
    let created: Record<string, unknown> = {};
    expect(
      await changesDuring(async () => {
        created = await entityApi.create('clients', { name: 'Amal', phone: '0600' });
      }),
    ).toBe(true);
    expect(created).toMatchObject({ id: 1, name: 'Amal', phone: '0600' });
    expect(await changesDuring(() => entityApi.update('clients', 1, { phone: '0700', id: 99 }))).toBe(true);
    expect(await entityApi.list('clients')).toMatchObject([{ id: 1, name: 'Amal', phone: '0700' }]);
    expect(await changesDuring(() => entityApi.remove('clients', '1'))).toBe(true);
    expect(rowsOf('clients')).toEqual([]);
  });

  it('lists the rows whose column holds a value, by id, without counting a change', async () => {
    await entityApi.create('clients', { name: 'A' });
    await entityApi.create('clients', { name: 'B' });
    await entityApi.create('clients', { name: 'C' });
    const a = await entityApi.create('invoices', { invoice_number: 'FA-1', client_id: 2 });
    await entityApi.create('invoices', { invoice_number: 'FA-2', client_id: 3 });
    const c = await entityApi.create('invoices', { invoice_number: 'FA-3', client_id: 2 });
    await entityApi.create('invoice_meta', { invoice_id: c.id, payment_terms: 'x' });
    expect(await changesDuring(() => entityApi.listWhere('invoices', 'client_id', 2))).toBe(false);
    expect((await entityApi.listWhere('invoices', 'client_id', 2)).map((r) => r.id)).toEqual([a.id, c.id]);
    expect((await entityApi.listWhere('invoices', 'id', String(c.id))).map((r) => r.invoice_number)).toEqual(['FA-3']);
    expect(await entityApi.listWhere('invoice_meta', 'invoice_id', c.id as number)).toMatchObject([
      { invoice_id: c.id, payment_terms: 'x' },
    ]);
    expect(await entityApi.listWhere('invoices', 'invoice_number', 'FA-2')).toMatchObject([{ client_id: 3 }]);
    expect(await entityApi.listWhere('invoices', 'client_id', 9)).toEqual([]);
  });

  it('reads only the columns named, by id, and the rows holding any of several values', async () => {
    await entityApi.create('clients', { name: 'A' });
    await entityApi.create('clients', { name: 'B' });
    await entityApi.create('invoices', {
      invoice_number: 'FA-2',
      client_id: 2,
      issue_date: '2025-02-01',
      line_items: '[]',
    });
    await entityApi.create('invoices', { invoice_number: 'FA-1', client_id: 1, line_items: '[{"x":1}]' });
    await entityApi.create('invoices', { invoice_number: 'FA-3', client_id: 2 });
    expect(await changesDuring(() => entityApi.listColumns('invoices', ['client_id', 'issue_date']))).toBe(false);
    expect(await entityApi.listColumns('invoices', ['id', 'client_id', 'issue_date'])).toEqual([
      { id: 1, client_id: 2, issue_date: '2025-02-01' },
      { id: 2, client_id: 1, issue_date: null },
      { id: 3, client_id: 2, issue_date: null },
    ]);
    await expect(entityApi.listColumns('invoices', [])).rejects.toThrow();
    expect((await entityApi.listWhereIn('invoices', 'client_id', [2, '1'])).map((r) => r.invoice_number)).toEqual([
      'FA-2',
      'FA-1',
      'FA-3',
    ]);
    expect(await entityApi.listWhereIn('invoices', 'client_id', [])).toEqual([]);
  });

  it('removes a client after its dependents, depth first', async () => {
    const client = await entityApi.create('clients', { name: 'C' });
    const other = await entityApi.create('clients', { name: 'Other' });
    const supplier = await entityApi.create('suppliers', { name: 'S' });
    const inv1 = await entityApi.create('invoices', { client_id: client.id, invoice_number: 'FA-1' });
    const inv2 = await entityApi.create('invoices', { client_id: client.id, invoice_number: 'FA-2' });
    await entityApi.create('invoices', { client_id: other.id, invoice_number: 'FA-3' });
    await entityApi.create('invoice_meta', { invoice_id: inv1.id });
    await entityApi.create('invoice_meta', { invoice_id: inv2.id });
    const cheque = await entityApi.create('cheques', { client_id: client.id, supplier_id: supplier.id, amount: 10 });
    await entityApi.create('cheque_payments', { cheque_id: cheque.id, amount: 5 });
    await entityApi.create('client_payments', { client_id: client.id, amount: 3 });

    await entityApi.remove('clients', client.id as number);
    expect(rowsOf('clients')).toMatchObject([{ name: 'Other' }]);
    expect(rowsOf('invoices')).toMatchObject([{ invoice_number: 'FA-3' }]);
    for (const table of ['invoice_meta', 'cheques', 'cheque_payments', 'client_payments'])
      expect(rowsOf(table)).toEqual([]);
    expect(rowsOf('suppliers')).toHaveLength(1);
  });

  it('removes a supplier with its products and the cheques handed to it', async () => {
    const s = await entityApi.create('suppliers', { name: 'S' });
    const item = await entityApi.create('inventory_items', { name: 'P', supplier_id: s.id });
    await entityApi.create('stock_movements', { item_id: item.id, quantity_change: 2 });
    await entityApi.create('cheques', { supplier_id: s.id, amount: 1 });
    await entityApi.remove('suppliers', s.id as number);
    for (const table of ['suppliers', 'inventory_items', 'stock_movements', 'cheques'])
      expect(rowsOf(table)).toEqual([]);
  });

  it('seeds an empty table only, and counts a change even when nothing is inserted', async () => {
    expect(await changesDuring(() => entityApi.seed('suppliers', [{ id: 5, name: 'Seeded' }]))).toBe(true);
    expect(rowsOf('suppliers')).toMatchObject([{ id: 5, name: 'Seeded' }]);
    expect(await changesDuring(() => entityApi.seed('suppliers', [{ id: 6, name: 'Again' }]))).toBe(true);
    expect(rowsOf('suppliers')).toHaveLength(1);
  });

  it('commits a transaction whole, and rolls it back whole on error', async () => {
    await transaction(async (tx) => {
      const c = await tx.create('clients', { name: 'T' });
      await tx.create('client_payments', { client_id: c.id, amount: 10 });
    });
    expect(rowsOf('client_payments')).toHaveLength(1);
    await expect(
      transaction(async (tx) => {
        await tx.update('clients', 1, { name: 'Changed' });
        await tx.create('client_payments', { client_id: 1, amount: 20 });
        throw new Error('stock too low');
      }),
    ).rejects.toThrow('stock too low');
    expect(rowsOf('clients')).toMatchObject([{ name: 'T' }]);
    expect(rowsOf('client_payments')).toHaveLength(1);
  });

  it("another screen's write waits for a transaction and survives its rollback", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let entered!: () => void;
    const inside = new Promise<void>((resolve) => (entered = resolve));
    const order: string[] = [];

    const failing = transaction(async (tx) => {
      await tx.create('clients', { name: 'rolled back' });
      entered();
      await gate;
      throw new Error('checkout refused');
    }).catch((err: Error) => order.push(`tx failed: ${err.message}`));

    await inside;
    const other = entityApi.create('suppliers', { name: 'saved elsewhere' }).then((row) => {
      order.push('other saved');
      return row;
    });
    release();
    await Promise.all([failing, other]);

    expect(order).toEqual(['tx failed: checkout refused', 'other saved']);
    expect(rowsOf('clients')).toEqual([]);
    expect(rowsOf('suppliers')).toMatchObject([{ name: 'saved elsewhere' }]);
  });

  it('a write the work forgot to await still belongs to the unit', async () => {
    const client = await entityApi.create('clients', { name: 'C' });
    for (const n of [1, 2]) {
      const inv = await entityApi.create('invoices', { client_id: client.id, invoice_number: `FA-${n}` });
      await entityApi.create('invoice_meta', { invoice_id: inv.id });
    }
    // The removal's later deletes must not run after the rollback, outside it.
    await expect(
      transaction(async (tx) => {
        void tx.remove('clients', client.id as number);
        throw new Error('refused');
      }),
    ).rejects.toThrow('refused');
    expect(rowsOf('invoice_meta')).toHaveLength(2);
    expect(rowsOf('invoices')).toHaveLength(2);
    expect(rowsOf('clients')).toHaveLength(1);

    // A work that returns while its write is still running commits only once
    // the write is done; when that write fails, nothing of the unit is kept.
    await transaction(async (tx) => {
      void tx.remove('clients', client.id as number);
    });
    expect([rowsOf('clients'), rowsOf('invoices'), rowsOf('invoice_meta')]).toEqual([[], [], []]);
    await expect(
      transaction(async (tx) => {
        await tx.create('suppliers', { name: 'kept only with the other write' });
        // @ts-expect-error a write that fails: a table the schema does not have
        void tx.update('no_such_table', 1, { name: 'x' });
      }),
    ).rejects.toBeTruthy();
    // Likewise when the work swallowed the failed write's error.
    await expect(
      transaction(async (tx) => {
        await tx.create('suppliers', { name: 'kept only with the other write' });
        // @ts-expect-error a write that fails: a table the schema does not have
        await tx.update('no_such_table', 1, { name: 'x' }).catch(() => undefined);
      }),
    ).rejects.toBeTruthy();
    expect(rowsOf('suppliers')).toEqual([]);
  });

  // Each of these would wait for ever on the lock if the call were queued
  // behind its own unit: the test's time limit is what a hang would hit.
  it.each([
    [
      'entityApi first thing in the work',
      async () => {
        await entityApi.create('clients', { name: 'outside the unit' });
      },
      /^entityApi called inside a transaction: use the tx handed to the work$/,
    ],
    [
      'entityApi right after a tx call',
      async (tx: Tx) => {
        await tx.create('clients', { name: 'rolled back' });
        await entityApi.list('clients');
      },
      /^entityApi called inside a transaction/,
    ],
    [
      'a nested transaction',
      async (tx: Tx) => {
        await tx.list('clients');
        await transaction(async (inner) => inner.create('clients', { name: 'nested' }));
      },
      /^transaction called inside a transaction: use the tx handed to the work$/,
    ],
  ])('%s fails at once, naming the mistake, and the unit keeps nothing', async (_name, work, message) => {
    resetChanges();
    await expect(transaction(work)).rejects.toThrow(message);
    expect(rowsOf('clients')).toEqual([]);
    // The lock is free again.
    expect(await entityApi.list('clients')).toEqual([]);
  });

  it('a call from elsewhere while a transaction waits is not mistaken for one from its work', async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const unit = transaction(async (tx) => {
      await tx.create('clients', { name: 'first' });
      await gate;
      await tx.create('clients', { name: 'second' });
    });
    // Started from a timer, a microtask chain, and right after the unit's own tx call settles.
    const fromTimer = new Promise<unknown[]>((resolve, reject) =>
      setTimeout(() => entityApi.list('clients').then(resolve, reject), 0),
    );
    const fromChain = Promise.resolve()
      .then(() => undefined)
      .then(() => entityApi.list('clients'));
    await new Promise((resolve) => setTimeout(resolve, 5));
    release();
    await unit;
    expect((await fromTimer).map((r) => (r as { name: string }).name)).toEqual(['first', 'second']);
    expect((await fromChain).map((r) => (r as { name: string }).name)).toEqual(['first', 'second']);
  });

  it('a transaction handle is dead once its work has ended', async () => {
    let leaked: Parameters<Parameters<typeof transaction>[0]>[0] | undefined;
    await transaction(async (tx) => {
      leaked = tx;
    });
    await expect(leaked!.create('clients', { name: 'late' })).rejects.toThrow(/transaction already finished/);
    expect(rowsOf('clients')).toEqual([]);
  });
});

describe('SQL adapter', () => {
  beforeEach(() => {
    shell = installFakeShell({ db: migratedDatabase() });
  });

  it('ignores a given id on create and returns every column of the stored row', async () => {
    const row = await entityApi.create('suppliers', { id: 50, name: 'Atlas' });
    expect(row).toEqual({ id: 1, name: 'Atlas', contact_person: null, email: null, phone: null });
    expect(shell!.statements.map((s) => s.query)).toEqual([
      'INSERT INTO "suppliers" ("name") VALUES ($1)',
      'SELECT * FROM "suppliers" WHERE id = $1',
    ]);
  });

  it('updating a missing row changes nothing and answers only its id; no fields sends no UPDATE', async () => {
    expect(await entityApi.update('clients', 999, { name: 'x' })).toEqual({ id: 999 });
    const c = await entityApi.create('clients', { name: 'A', phone: '1' });
    shell!.statements.length = 0;
    expect(
      await changesDuring(async () =>
        expect(await entityApi.update('clients', c.id as number, {})).toMatchObject({ name: 'A' }),
      ),
    ).toBe(true);
    expect(shell!.statements.map((s) => s.query)).toEqual(['SELECT * FROM "clients" WHERE id = $1']);
    await entityApi.update('clients', c.id as number, { name: 'B', phone: undefined });
    expect(shell!.statements.at(-2)).toEqual({
      op: 'execute',
      query: 'UPDATE "clients" SET "name" = $1, "phone" = $2 WHERE id = $3',
      values: ['B', null, c.id],
    });
    expect(shell!.db.prepare('SELECT phone FROM clients').get()).toEqual({ phone: null });
  });

  it('removes dependents in map order, each before its parent', async () => {
    const client = await entityApi.create('clients', { name: 'C' });
    for (const n of [1, 2]) {
      const inv = await entityApi.create('invoices', { client_id: client.id, invoice_number: `FA-${n}` });
      await entityApi.create('invoice_meta', { invoice_id: inv.id });
    }
    await entityApi.create('client_payments', { client_id: client.id, amount: 1 });
    const q = await entityApi.create('quotes', { client_id: client.id });
    await entityApi.create('quote_remise', { quote_id: q.id, remise_value: 1 });
    shell!.statements.length = 0;
    const { removedTables } = await sqlRowOps(await getDatabase()).remove('clients', client.id as number);
    expect(removedTables).toEqual({
      client_payments: 1,
      invoice_meta: 2,
      invoices: 2,
      quote_remise: 1,
      quotes: 1,
      clients: 1,
    });
    const deletes = shell!.statements
      .filter((s) => s.query.startsWith('DELETE'))
      .map((s) => `${s.query.split('"')[1]}:${s.values[0]}`);
    expect(deletes).toEqual([
      'client_payments:1',
      'invoice_meta:1',
      'invoices:1',
      'invoice_meta:2',
      'invoices:2',
      'quote_remise:1',
      'quotes:1',
      'clients:1',
    ]);
  });

  it.each([
    ['an invoice', 'invoices', 1, ['invoice_note:1', 'invoice_remise:1', 'invoice_meta:1', 'invoices:1']],
    ['an invoice by its id as text', 'invoices', '2', ['invoice_note:2', 'invoice_meta:2', 'invoices:2']],
    ['a client whose id reads as 0, with the payment linked to none', 'clients', 0, ['client_payments:2', 'clients:0']],
  ] as const)('removing %s reads only the rows that may be linked to it', async (_, table, id, deleted) => {
    shell!.db.exec(`
      INSERT INTO clients (id, name) VALUES (0, 'Z'), (1, 'C');
      INSERT INTO invoices (id, client_id) VALUES (1, 1), (2, 1);
      INSERT INTO invoice_note (id, invoice_id) VALUES (1, 1), (2, 2);
      INSERT INTO invoice_remise (id, invoice_id) VALUES (1, 1);
      INSERT INTO invoice_meta (id, invoice_id, company_json) VALUES (1, 1, 'logo'), (2, 2, 'logo');
      INSERT INTO client_payments (id, client_id) VALUES (1, 1), (2, NULL);`);
    shell!.statements.length = 0;
    await entityApi.remove(table, id);
    const deletes = shell!.statements
      .filter((s) => s.query.startsWith('DELETE'))
      .map((s) => `${s.query.split('"')[1]}:${s.values[0]}`);
    expect(deletes).toEqual(deleted);
    // Every read names its link: none reads a whole table with its frozen copies.
    const reads = shell!.statements.filter((s) => s.query.startsWith('SELECT')).map((s) => s.query);
    expect(reads.length).toBeGreaterThan(0);
    for (const q of reads) expect(q).toMatch(/^SELECT id, "\w+" FROM "\w+" WHERE /);
  });

  it('a failing seed leaves the table as it was', async () => {
    // A row with a column the table does not have, as data from elsewhere could bring.
    const bad = { id: 2, name: 'bad', nope: 1 };
    await expect(entityApi.seed('suppliers', [{ id: 1, name: 'ok' }, bad])).rejects.toMatch(/nope/);
    expect(shell!.db.prepare('SELECT COUNT(*) AS n FROM suppliers').get()).toEqual({ n: 0 });
    expect(shell!.statements.at(-1)?.query).toBe('ROLLBACK');
  });

  it("an unknown table or column fails with the engine's plain message and leaves the change counted", async () => {
    for (const attempt of [
      // Misspelt names are type errors; should one come anyway, the engine refuses it.
      // @ts-expect-error no such table
      () => entityApi.create('no_such_table', { name: 'x' }),
      // @ts-expect-error no such column
      () => entityApi.create('clients', { no_such_column: 'x' }),
      // @ts-expect-error no such column
      () => entityApi.update('clients', 1, { no_such_column: 'x' }),
      // @ts-expect-error no such table
      () => entityApi.list('no_such_table'),
    ]) {
      const err = await attempt().then(
        () => 'resolved',
        (e: unknown) => e,
      );
      expect(typeof err).toBe('string');
      expect(err).toMatch(/no such table|no column named|no such column/);
    }
    expect(hasUnsavedChanges()).toBe(true);
    expect(shell!.db.prepare('SELECT COUNT(*) AS n FROM clients').get()).toEqual({ n: 0 });
  });

  it('quotes names holding a double quote so that they cannot change the statement', async () => {
    // The names come from this test, not from the schema's types: the untyped road.
    const raw = entityApi as unknown as Record<
      'create' | 'update' | 'list' | 'remove',
      (...args: unknown[]) => Promise<unknown>
    >;
    shell!.db.exec('CREATE TABLE "odd""name" (id INTEGER PRIMARY KEY AUTOINCREMENT, "la""bel" TEXT)');
    const row = await raw.create('odd"name', { 'la"bel': 'x' });
    expect(row).toEqual({ id: 1, 'la"bel': 'x' });
    expect(shell!.statements[0].query).toBe('INSERT INTO "odd""name" ("la""bel") VALUES ($1)');
    await raw.update('odd"name', 1, { 'la"bel': 'y' });
    expect(await raw.list('odd"name')).toEqual([{ id: 1, 'la"bel': 'y' }]);

    // A name crafted to close the quote stays one (unknown) identifier.
    await expect(raw.create('clients', { 'name") VALUES (1); DROP TABLE clients; --': 'x' })).rejects.toMatch(
      /no column named/,
    );
    await expect(raw.remove('clients" WHERE 1=1; --', 1)).rejects.toMatch(/no such table/);
    expect(shell!.db.prepare("SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'clients'").get()).toEqual({ n: 1 });
    await raw.remove('odd"name', 1);
    expect(await raw.list('odd"name')).toEqual([]);
  });

  it('a removal stops at its first failing statement, keeping what it deleted before', async () => {
    const client = await entityApi.create('clients', { name: 'C' });
    const note = await entityApi.create('delivery_notes', { client_id: client.id });
    await entityApi.create('delivery_note_meta', { delivery_note_id: note.id });
    await entityApi.create('invoices', { client_id: null, delivery_note_id: note.id });
    await expect(entityApi.remove('delivery_notes', note.id as number)).rejects.toMatch(/FOREIGN KEY/);
    expect(shell!.db.prepare('SELECT COUNT(*) AS n FROM delivery_note_meta').get()).toEqual({ n: 0 });
    expect(shell!.db.prepare('SELECT COUNT(*) AS n FROM delivery_notes').get()).toEqual({ n: 1 });
  });

  it('chooses the adapter on every call', () => {
    expect(currentAdapter()).toBe(sqlAdapter);
    shell!.uninstall();
    expect(currentAdapter()).toBe(storageAdapter);
  });
});

describe('browser-storage adapter', () => {
  it('keeps a given id, lists in creation order, and refuses to update a missing row', async () => {
    await entityApi.create('suppliers', { id: 50, name: 'A' });
    await entityApi.create('suppliers', { name: 'B' });
    await entityApi.create('suppliers', { id: 3, name: 'C' });
    expect((await entityApi.list('suppliers')).map((r) => r.id)).toEqual([50, 51, 3]);
    await expect(entityApi.update('suppliers', 999, { name: 'x' })).rejects.toThrow('Row not found: suppliers id=999');
    expect(await entityApi.update('suppliers', '3', { name: 'C2', email: undefined })).toEqual({ id: '3', name: 'C2' });
  });

  it('removing a missing id still removes the rows that carry it', async () => {
    await entityApi.create('client_payments', { client_id: 999, amount: 1 });
    await entityApi.create('client_payments', { client_id: 5, amount: 2 });
    await entityApi.remove('clients', 999);
    expect(await entityApi.list('client_payments')).toMatchObject([{ client_id: 5 }]);
  });

  it('remembers a seeded table even when it already held rows', async () => {
    await entityApi.create('clients', { name: 'x' });
    await entityApi.seed('clients', [{ id: 9, name: 'seed' }]);
    await entityApi.remove('clients', 1);
    await entityApi.seed('clients', [{ id: 9, name: 'seed' }]);
    expect(await entityApi.list('clients')).toEqual([]);
  });

  it('reads an unreadable table as empty, and lets a full storage fail the write', async () => {
    localStorage.setItem('__vorn_entity_clients', '{broken');
    expect(await entityApi.list('clients')).toEqual([]);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    await expect(entityApi.create('clients', { name: 'x' })).rejects.toThrow('QuotaExceededError');
  });
});

describe('installDesktopShim', () => {
  it('in the desktop replaces any __VORN__ with the browser-storage adapter', () => {
    shell = installFakeShell({ db: migratedDatabase() });
    const w = window as unknown as { __VORN__?: unknown };
    w.__VORN__ = { list: () => [] };
    vi.spyOn(console, 'log').mockImplementation(() => {});
    installDesktopShim();
    expect(w.__VORN__).toBe(storageAdapter);
  });

  it('in a browser keeps a global that already offers list', () => {
    const w = window as unknown as { __VORN__?: unknown };
    const provided = { list: () => [] };
    w.__VORN__ = provided;
    installDesktopShim();
    expect(w.__VORN__).toBe(provided);
    w.__VORN__ = 'nonsense';
    vi.spyOn(console, 'log').mockImplementation(() => {});
    installDesktopShim();
    expect(w.__VORN__).toBe(storageAdapter);
  });
});
