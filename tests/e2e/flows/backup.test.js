// The Settings backup card through the real host: the export writes the whole
// shop where the save dialog says, a cancelled save writes nothing, the file
// merged into a fresh data folder restores every row with its id, and an
// import failing in its second table leaves every table as it was.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { BACKUP_TABLES, loggedInPage } from '../lib/shop.js';
import { nextToast } from '../lib/toasts.js';

const DB = 'sqlite:ormatis.db';
const shots = path.join(repoRoot, 'build', 'screenshots');

let folder;
let browser;
const open = [];

before(async () => {
  mkdirSync(shots, { recursive: true });
  folder = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-backup-'));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const bridge of open) await bridge.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

/** A fresh bridge and data folder, logged in, on the Settings screen. */
async function settingsOnFreshShop() {
  const bridge = await startBridge();
  open.push(bridge);
  const page = await loggedInPage(browser, bridge);
  await page.click('a[href="#/settings"]');
  await page.waitForSelector('.backup-card button[name="import"]');
  const sql = (op, query, values = []) =>
    page.evaluate(([o, db, q, v]) => window.__SHELL__.sql[o](db, q, v), [op, DB, query, values]);
  const everything = async () => {
    const all = {};
    for (const table of BACKUP_TABLES) all[table] = await sql('select', `SELECT * FROM "${table}" ORDER BY id`);
    return all;
  };
  return { bridge, page, sql, everything };
}

async function importFile(shop, file) {
  await shop.bridge.control('dialog', { kind: 'open', answer: file });
  await shop.page.click('.backup-card button[name="import"]');
  const dialog = shop.page.locator('[role="dialog"]');
  await dialog.waitFor();
  assert.match(await dialog.textContent(), /L'import va FUSIONNER les données du fichier/);
  await dialog.locator('button', { hasText: 'Oui, importer' }).click();
  return nextToast(shop.page);
}

let first;
let exported;

test('the export writes the whole shop where the save dialog says; a cancelled save writes nothing', async () => {
  first = await settingsOnFreshShop();
  const { sql, page, bridge } = first;
  await sql('execute', "INSERT INTO suppliers (id, name) VALUES (13, 'Atlas')");
  await sql(
    'execute',
    "INSERT INTO inventory_items (id, name, quantity, supplier_id) VALUES (5, 'Vis « 6 mm »', 4, 13)",
  );
  await sql('execute', "INSERT INTO clients (id, name, total_amount) VALUES (7, 'Sara', 120.5)");
  // The host writes the file itself: its numbers and texts must read as the page's own JSON.
  await sql(
    'execute',
    'INSERT INTO clients (id, name, phone, total_amount, paid_amount) VALUES (8, $1, $2, 0.1 + 0.2, 3.0)',
    ['Tab\t"guillemets" \\ é 😀 \u0001 \u2028', '1e-7'],
  );
  await sql('execute', 'UPDATE clients SET paid_amount = 1e-7, total_amount = 1e21 WHERE id = 7');
  await sql('execute', "INSERT INTO cheques (id, client_id, amount, status) VALUES (2, 7, 80, 'en attente')");
  await sql('execute', 'INSERT INTO cheque_payments (id, cheque_id, amount) VALUES (1, 2, 30)');
  await sql(
    'execute',
    "INSERT INTO invoices (id, invoice_number, client_id, line_items) VALUES (4, 'FA-2026-001', 7, '[]')",
  );
  await sql('execute', 'INSERT INTO invoice_meta (id, invoice_id, company_json) VALUES (1, 4, \'{"name":"Atlas"}\')');

  await page.screenshot({ path: path.join(shots, 'settings-backup-fr.png') });

  await page.click('.backup-card button[name="export"]');
  assert.deepEqual(await nextToast(page), { kind: 'error', text: 'Export annulé.' });

  exported = path.join(folder, 'export.json');
  await bridge.control('dialog', { kind: 'save', answer: exported });
  await page.click('.backup-card button[name="export"]');
  assert.deepEqual(await nextToast(page), { kind: 'success', text: `Données exportées : ${exported}` });

  const text = await readFile(exported, 'utf8');
  const file = JSON.parse(text);
  assert.equal(text, JSON.stringify(file, null, 2));
  assert.deepEqual(Object.keys(file), ['app', 'format', 'exportedAt', 'data']);
  assert.equal(file.app, 'tavrune-manager');
  assert.equal(file.format, 1);
  assert.match(file.exportedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual(Object.keys(file.data), BACKUP_TABLES);
  assert.deepEqual(file.data, await first.everything());
  assert.equal((await stat(exported)).mode & 0o777, 0o600);

  const { dialogs } = await bridge.control('log');
  const saves = dialogs.filter((d) => d.kind === 'save');
  assert.equal(saves.length, 2);
  assert.equal(saves[1].options.title, 'Exporter les données');
  assert.match(saves[1].options.defaultPath, /^ormatis-backup-\d{8}-\d{6}\.json$/);
  assert.deepEqual(saves[1].options.filters, [{ name: 'JSON', extensions: ['json'] }]);
  assert.deepEqual(page.errors, []);
});

test('the file merged into a fresh shop restores every row with its id; again, it skips them all', async () => {
  const shop = await settingsOnFreshShop();
  const rows = Object.values(JSON.parse(await readFile(exported, 'utf8')).data).flat().length;
  // A fresh shop already holds the built-in counterparties, with the same ids
  // as in the exported shop: those rows are kept and counted as present.
  const builtin = Object.values(await shop.everything()).flat().length;
  assert.ok(builtin > 0);
  assert.deepEqual(await importFile(shop, exported), {
    kind: 'success',
    text: `Import terminé : ${rows - builtin} enregistrement(s) ajouté(s), ${builtin} déjà présent(s) ignoré(s). Vos données existantes ont été conservées.`,
  });
  assert.deepEqual(await shop.everything(), await first.everything());
  assert.deepEqual(await importFile(shop, exported), {
    kind: 'success',
    text: `Import terminé : ${rows} déjà présent(s) ignoré(s). Vos données existantes ont été conservées.`,
  });
  assert.deepEqual(shop.page.errors, []);
});

test('an import failing in its second table shows the error and writes nothing', async () => {
  const shop = await settingsOnFreshShop();
  await shop.sql('execute', "INSERT INTO clients (id, name) VALUES (1, 'Déjà là')");
  const before = await shop.everything();
  const file = path.join(folder, 'second-table-fails.json');
  await writeFile(
    file,
    JSON.stringify({
      app: 'tavrune-manager',
      format: 1,
      exportedAt: new Date().toISOString(),
      data: {
        suppliers: [
          { id: 10, name: 'Nouveau' },
          { id: 11, name: 'Autre' },
        ],
        inventory_items: [
          { id: 20, name: 'A', supplier_id: 10 },
          { id: 21, name: 'B', supplier_id: 11 },
        ],
      },
    }),
  );
  await shop.sql(
    'execute',
    "CREATE TRIGGER fail_second_item BEFORE INSERT ON inventory_items WHEN NEW.id = 21 BEGIN SELECT RAISE(ABORT, 'panne simulée'); END",
  );
  const outcome = await importFile(shop, file);
  assert.equal(outcome.kind, 'error');
  assert.match(outcome.text, /^Erreur lors de l'import : .*panne simulée/);
  await shop.sql('execute', 'DROP TRIGGER fail_second_item');
  assert.deepEqual(await shop.everything(), before);

  // The same file refused as a whole before any write: a table that is not a list.
  await writeFile(
    file,
    JSON.stringify({ app: 'tavrune-manager', data: { suppliers: [{ id: 12, name: 'X' }], clients: {} } }),
  );
  assert.deepEqual(await importFile(shop, file), {
    kind: 'error',
    text: "Erreur lors de l'import : « clients » n'est pas une liste d'enregistrements.",
  });
  assert.deepEqual(await shop.everything(), before);

  // Arabic: the card's texts right to left; the messages stay French.
  await shop.page.selectOption('header select.lang-select', 'ar');
  await shop.page.waitForSelector('.backup-card >> text=النسخ الاحتياطي للبيانات');
  assert.equal(await shop.page.getAttribute('html', 'dir'), 'rtl');
  await shop.page.screenshot({ path: path.join(shots, 'settings-backup-ar.png') });
  await shop.page.click('.backup-card button[name="import"]');
  await shop.page.locator('[role="dialog"] button', { hasText: 'إلغاء' }).click();
  await shop.page.click('.backup-card button[name="export"]');
  assert.deepEqual(await nextToast(shop.page), { kind: 'error', text: 'Export annulé.' });
  assert.deepEqual(shop.page.errors, []);
});
