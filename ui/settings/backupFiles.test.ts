import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backupTables } from '../data/rules/backup';
import { forgetDatabaseHandle } from '../data/store/database';
import { transaction } from '../data/store/transaction';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { exportData, importData } from './backupFiles';

// The export and the import through the host's dialogs and file commands,
// on the real SQLite database of the fake shell.

let shell: FakeShell;
let files: Map<string, string>;
let openAnswers: unknown[];
let saveAnswers: unknown[];
let dialogOptions: Array<{ kind: string; options: unknown }>;

beforeEach(() => {
  forgetDatabaseHandle();
  files = new Map();
  openAnswers = [];
  saveAnswers = [];
  dialogOptions = [];
  shell = installFakeShell({
    commands: {
      ensure_schema_cmd: () => 'ok',
      read_backup_file: ({ path }) => {
        const text = files.get(String(path));
        if (text === undefined) throw 'No such file or directory (os error 2)';
        return text;
      },
      write_backup_file: ({ path, content }) => {
        if (String(path).startsWith('/missing/')) throw 'No such file or directory (os error 2)';
        files.set(String(path), String(content));
        return null;
      },
    },
  });
  (window as unknown as { __SHELL__: Record<string, unknown> }).__SHELL__.dialog = {
    open: async (options: unknown) => {
      dialogOptions.push({ kind: 'open', options });
      return openAnswers.shift() ?? null;
    },
    save: async (options: unknown) => {
      dialogOptions.push({ kind: 'save', options });
      return saveAnswers.shift() ?? null;
    },
  };
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

const sql = (statement: string, ...values: unknown[]) => shell.db.prepare(statement).run(...values);
const dump = () =>
  Object.fromEntries(backupTables.map((t) => [t, shell.db.prepare(`SELECT * FROM "${t}" ORDER BY id`).all()]));

function smallShop() {
  sql("INSERT INTO suppliers (id, name) VALUES (3, 'Atlas')");
  sql("INSERT INTO inventory_items (id, name, quantity, supplier_id) VALUES (5, 'Vis', 4, 3)");
  sql("INSERT INTO clients (id, name, total_amount) VALUES (7, 'Sara', 120.5)");
  sql("INSERT INTO cheques (id, client_id, amount, status) VALUES (2, 7, 80, 'en attente')");
  sql('INSERT INTO cheque_payments (id, cheque_id, amount) VALUES (1, 2, 30)');
  sql('INSERT INTO stock_movements (id, item_id, quantity_change, movement_type) VALUES (9, 5, -2, ?)', 'sale');
}

async function exported(): Promise<string> {
  saveAnswers.push('/backups/shop.json');
  const outcome = await exportData();
  expect(outcome).toEqual({ ok: true, message: 'Données exportées : /backups/shop.json' });
  return files.get('/backups/shop.json')!;
}

async function importText(text: string) {
  files.set('/in/file.json', text);
  openAnswers.push('/in/file.json');
  return importData();
}

function emptyDatabase() {
  for (const t of [...backupTables].reverse()) sql(`DELETE FROM "${t}"`);
}

describe('exportData', () => {
  it('writes the snapshot indented by two spaces where the save dialog says', async () => {
    smallShop();
    const text = await exported();
    const [save] = dialogOptions;
    expect(save).toEqual({
      kind: 'save',
      options: {
        title: 'Exporter les données',
        defaultPath: expect.stringMatching(/^ormatis-backup-\d{8}-\d{6}\.json$/),
        filters: [{ name: 'JSON', extensions: ['json'] }],
      },
    });
    const snapshot = JSON.parse(text);
    expect(text).toBe(JSON.stringify(snapshot, null, 2));
    expect(Object.keys(snapshot.data)).toEqual([...backupTables]);
    expect(snapshot.data).toEqual(dump());
  });

  it.each([
    ['a cancelled dialog', null, 'Export annulé.', false],
    ['an empty path', '', 'Export annulé.', false],
    [
      'a folder that does not exist',
      '/missing/x.json',
      "Erreur lors de l'export : No such file or directory (os error 2)",
      false,
    ],
  ])('%s', async (_, answer, message, ok) => {
    saveAnswers.push(answer);
    expect(await exportData()).toEqual({ ok, message });
    expect(files.size).toBe(0);
  });

  it('a failed read reports the database’s text', async () => {
    shell.failNext(/^SELECT \* FROM "cheques"/, 'disk I/O error');
    saveAnswers.push('/backups/shop.json');
    expect(await exportData()).toEqual({ ok: false, message: "Erreur lors de l'export : disk I/O error" });
  });

  it('asks the host to write the file once the path is chosen, after the units queued before it', async () => {
    const asked: Array<Record<string, unknown>> = [];
    let written = '';
    shell.uninstall();
    shell = installFakeShell({
      commands: {
        ensure_schema_cmd: () => 'ok',
        export_backup_file: (args) => {
          asked.push(args);
          written = String(shell.db.prepare("SELECT name FROM suppliers WHERE name LIKE 'Atlas%'").pluck().get() ?? '');
          return null;
        },
      },
    });
    (window as unknown as { __SHELL__: Record<string, unknown> }).__SHELL__.dialog = {
      save: async () => saveAnswers.shift() ?? null,
    };
    // Cancelled: the host reads nothing.
    expect(await exportData()).toEqual({ ok: false, message: 'Export annulé.' });
    expect(asked).toEqual([]);

    // A unit of the page still running when the export starts is in the file whole.
    let began!: () => void;
    let release!: () => void;
    const started = new Promise<void>((resolve) => (began = resolve));
    const gate = new Promise<void>((resolve) => (release = resolve));
    const unit = transaction(async (tx) => {
      const { id } = await tx.create('suppliers', { name: 'Atlas' });
      began();
      await gate;
      await tx.update('suppliers', id, { name: 'Atlas Nord' });
    });
    await started;
    saveAnswers.push('/backups/shop.json');
    const before = Date.now();
    const exporting = exportData();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(asked).toEqual([]);
    release();
    expect(await exporting).toEqual({ ok: true, message: 'Données exportées : /backups/shop.json' });
    await unit;
    expect(asked).toEqual([
      {
        path: '/backups/shop.json',
        app: 'tavrune-manager',
        format: 1,
        exportedAt: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/),
        tables: [...backupTables],
      },
    ]);
    expect(Date.parse(String(asked[0].exportedAt))).toBeGreaterThanOrEqual(before);
    expect(written).toBe('Atlas Nord');
  });
});

describe('importData', () => {
  it('asks with the open dialog, takes the first path of a list, and merges', async () => {
    smallShop();
    const text = await exported();
    const before = dump();
    emptyDatabase();
    files.set('/in/a.json', text);
    openAnswers.push(['/in/a.json', '/in/b.json']);
    expect(await importData()).toEqual({
      ok: true,
      message: 'Import terminé : 6 enregistrement(s) ajouté(s). Vos données existantes ont été conservées.',
    });
    expect(dialogOptions.at(-1)).toEqual({
      kind: 'open',
      options: {
        title: 'Importer des données',
        multiple: false,
        directory: false,
        filters: [{ name: 'JSON', extensions: ['json'] }],
      },
    });
    expect(dump()).toEqual(before);
    expect(await importText(text)).toEqual({
      ok: true,
      message: 'Import terminé : 6 déjà présent(s) ignoré(s). Vos données existantes ont été conservées.',
    });
  });

  it.each([
    ['a cancelled dialog', null],
    ['an empty list', []],
  ])('%s is a cancel', async (_, answer) => {
    openAnswers.push(answer);
    expect(await importData()).toEqual({ ok: false, message: 'Import annulé.' });
  });

  it('a file that cannot be read reports the host’s text', async () => {
    openAnswers.push('/in/gone.json');
    expect(await importData()).toEqual({
      ok: false,
      message: "Erreur lors de l'import : No such file or directory (os error 2)",
    });
  });

  it('merges by the rules of ids: duplicates skipped, 0 kept, no id or null given a key, non-objects passed over', async () => {
    sql("INSERT INTO clients (id, name) VALUES (4, 'Ancien')");
    const file = {
      app: 'tavrune-manager',
      format: 2,
      data: {
        app_meta: [{ key: 'legacy_localstorage_imported', value: 'x' }],
        clients: [
          { id: 4, name: 'Autre' },
          { id: 10, name: 'A' },
          { id: 10, name: 'A bis' },
          null,
          7,
          'texte',
          [1, 2],
          { id: 0, name: 'Zéro' },
          { name: 'Sans id' },
          { id: null, name: 'Id nul' },
        ],
      },
    };
    expect((await importText(JSON.stringify(file))).message).toBe(
      'Import terminé : 4 enregistrement(s) ajouté(s), 2 déjà présent(s) ignoré(s). Vos données existantes ont été conservées.',
    );
    expect(shell.db.prepare('SELECT id, name FROM clients ORDER BY id').all()).toEqual([
      { id: 0, name: 'Zéro' },
      { id: 4, name: 'Ancien' },
      { id: 10, name: 'A' },
      { id: 11, name: 'Sans id' },
      { id: 12, name: 'Id nul' },
    ]);
    expect(shell.db.prepare("SELECT * FROM app_meta WHERE value = 'x'").all()).toEqual([]);
    // A row with id 0 already stored is skipped like any other.
    expect(
      (await importText(JSON.stringify({ app: 'tavrune-manager', data: { clients: [{ id: 0, name: 'Z' }] } }))).message,
    ).toBe('Import terminé : 1 déjà présent(s) ignoré(s). Vos données existantes ont été conservées.');
  });

  it('a column name with a double quote stays one quoted name', async () => {
    const before = dump();
    const outcome = await importText(
      JSON.stringify({ app: 'tavrune-manager', data: { clients: [{ id: 1, 'a"b': 'x' }] } }),
    );
    expect(outcome.ok).toBe(false);
    expect(outcome.message).toMatch(/^Erreur lors de l'import : .*a"b/);
    expect(shell.statements.map((s) => s.query)).toContain('INSERT INTO "clients" ("id", "a""b") VALUES (?, ?)');
    expect(dump()).toEqual(before);
  });

  const deep = '['.repeat(5000) + ']'.repeat(5000);
  const snapshot = (data: string) => `{"app":"tavrune-manager","format":1,"data":${data}}`;
  it.each([
    ['not JSON', 'pas du json', /^Erreur lors de l'import : .*JSON/],
    ['truncated', snapshot('{"suppliers":[{"id":1,"name":"A"}').slice(0, -3), /^Erreur lors de l'import : .*JSON/],
    [
      'another program',
      JSON.stringify({ app: 'autre', data: {} }),
      "Erreur lors de l'import : Ce fichier n'est pas un fichier de sauvegarde Ormatis valide.",
    ],
    [
      'a table not a list',
      snapshot('{"suppliers":[{"id":1,"name":"A"}],"clients":{"id":1}}'),
      "Erreur lors de l'import : « clients » n'est pas une liste d'enregistrements.",
    ],
    [
      'an object value',
      snapshot('{"suppliers":[{"id":1,"name":{"x":1}}]}'),
      "Erreur lors de l'import : valeur invalide dans « suppliers », colonne « name ».",
    ],
    [
      'an unknown column in the second table',
      snapshot('{"suppliers":[{"id":1,"name":"A"}],"inventory_items":[{"id":1,"name":"V","colour":"red"}]}'),
      /^Erreur lors de l'import : .*colour/,
    ],
    [
      'a cheque with a missing client',
      snapshot('{"clients":[{"id":1,"name":"A"}],"cheques":[{"id":1,"client_id":99,"amount":5}]}'),
      /^Erreur lors de l'import : .*FOREIGN KEY/,
    ],
    [
      'deep nesting in a row',
      snapshot(`{"clients":[{"id":1,"name":${deep}}]}`),
      "Erreur lors de l'import : valeur invalide dans « clients », colonne « name ».",
    ],
    ['deep nesting as the file', deep, /^Erreur lors de l'import : /],
  ])('refuses %s with its message and changes nothing', async (_, text, message) => {
    smallShop();
    const before = dump();
    const outcome = await importText(text);
    expect(outcome.ok).toBe(false);
    if (typeof message === 'string') expect(outcome.message).toBe(message);
    else expect(outcome.message).toMatch(message);
    expect(dump()).toEqual(before);
  });
});

describe('importData against mutated exports (seeded)', () => {
  /** A small, seeded generator (mulberry32), so a failure can be replayed. */
  function random(seed: number) {
    let a = seed;
    return () => {
      a = (a + 0x6d2b79f5) | 0;
      let t = Math.imul(a ^ (a >>> 15), 1 | a);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
  const pick = <T>(r: () => number, list: readonly T[]): T => list[Math.floor(r() * list.length)];
  const VALUES = [null, 0, -1, 1.5, 99, '', 'x', true, {}, [], [1], { id: 1 }, '2026-01-01'];

  function mutate(r: () => number, snapshot: { data: Record<string, unknown[]> } & Record<string, unknown>) {
    const tables = Object.keys(snapshot.data);
    for (let n = 1 + Math.floor(r() * 3); n > 0; n--) {
      const table = pick(r, tables);
      const rows = snapshot.data[table];
      const what = Math.floor(r() * 9);
      if (what === 0) snapshot.data[table] = pick(r, VALUES) as unknown[];
      else if (what === 1) delete snapshot.data[table];
      else if (what === 2) snapshot.app = pick(r, ['tavrune', null, 'tavrune-manager']);
      else if (!Array.isArray(rows) || rows.length === 0) continue;
      else if (what === 3) rows.push(structuredClone(pick(r, rows)));
      else if (what === 4) rows.push(pick(r, VALUES));
      else {
        const row = pick(r, rows) as Record<string, unknown> | null;
        if (typeof row !== 'object' || row === null || Array.isArray(row)) continue;
        const column =
          what === 5 ? 'id' : what === 6 ? pick(r, ['zz', 'id', '__proto__', 'a"b']) : pick(r, Object.keys(row));
        if (what === 7) delete row[column];
        else row[column] = pick(r, VALUES);
      }
    }
  }

  it('never throws; a failure changes nothing and a success changes no existing row', async () => {
    smallShop();
    sql("INSERT INTO invoices (id, invoice_number, client_id) VALUES (1, 'FA-2026-001', 7)");
    sql('INSERT INTO invoice_meta (id, invoice_id, company_json) VALUES (1, 1, ?)', '{"a":1}');
    const text = await exported();
    const r = random(20261217);
    for (let round = 0; round < 60; round++) {
      // A database that already holds part of the file: some rows are missing, one was changed.
      emptyDatabase();
      smallShop();
      sql('DELETE FROM cheque_payments');
      sql("UPDATE clients SET name = 'Changé' WHERE id = 7");
      const before = dump();
      const file = JSON.parse(text);
      mutate(r, file);
      const cut = r() < 0.1;
      const outcome = await importText(
        cut ? JSON.stringify(file).slice(0, Math.floor(r() * 200)) : JSON.stringify(file),
      );
      expect(typeof outcome.message).toBe('string');
      const after = dump();
      if (!outcome.ok) {
        expect(after, `round ${round}: ${outcome.message}`).toEqual(before);
        continue;
      }
      for (const table of backupTables) {
        const now = new Map((after[table] as Array<{ id: number }>).map((row) => [row.id, row]));
        for (const row of before[table] as Array<{ id: number }>)
          expect(now.get(row.id), `round ${round}`).toEqual(row);
      }
    }
  });
});
