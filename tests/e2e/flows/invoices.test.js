// Invoices through the real host: an invoice made with the pickers, one made
// from a seeded delivered note (rows locked, the note invoiced), a save made
// to fail midway by a temporary trigger on invoice_remise (nothing written,
// then one retry gives one invoice), and the delete that puts the note back
// to delivered without touching the stock. Screenshots of the list and of the
// editor (plain and locked) in French and Arabic go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, loggedInPage } from '../lib/shop.js';
import { takeToast } from '../lib/toasts.js';

const shots = path.join(repoRoot, 'build', 'screenshots');
const DB = 'sqlite:ormatis.db';

let bridge;
let browser;
let page;

const select = (query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.select(db, q, v), [DB, query, values]);
const execute = (query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.execute(db, q, v), [DB, query, values]);
const go = async (hash, screen) => {
  await page.evaluate((h) => (window.location.hash = h), hash);
  await page.waitForSelector(`[data-screen="${screen}"]`);
};
const count = async (table) => (await select(`SELECT COUNT(*) AS n FROM "${table}"`))[0].n;
const noteStatus = async () => (await select('SELECT status FROM delivery_notes WHERE id = 1'))[0].status;
const stock = () =>
  Promise.all([
    select('SELECT id, quantity FROM inventory_items ORDER BY id'),
    select('SELECT * FROM stock_movements ORDER BY id'),
  ]);
/** The text of the next toast of this kind that appeared. */
const toast = async (kind) => (await takeToast(page, { kind })).text;

const noteLines = [
  { description: 'Café', quantity: 2, unit_price: 10, amount: 20, article_id: 1, article_name: 'Café' },
  { description: 'Thé', quantity: 1, unit_price: 12.5, amount: 12.5, article_id: 2, article_name: 'Thé' },
];

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 1250 } } });

  await execute(`INSERT INTO clients (name, email) VALUES ('Amal Benali', 'amal@atlas.ma'), ('Karim', NULL)`);
  await execute(
    `INSERT INTO inventory_items (name, sku, quantity, unit_price, purchase_price)
     VALUES ('Café', 'CAF', 40, 19.99, 12), ('Thé', 'THE', 25, 12.5, 8), ('Sucre', 'SUC', 10, 7, 5)`,
  );
  await execute(
    `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('BL-2026-001', 2, '2026-01-10', 'delivered', $1, 38.4)`,
    [JSON.stringify(noteLines)],
  );
  await execute(
    `INSERT INTO delivery_note_remise (delivery_note_id, remise_type, remise_value, remise_amount) VALUES (1, 'fixed', 2.5, 2.5)`,
  );
  await execute(`INSERT INTO delivery_note_meta (delivery_note_id, company_json) VALUES (1, '{"tva_rate":20}')`);
  // Fallen due long ago, for the red panel.
  await execute(
    `INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount)
     VALUES ('FA-2020-001', 1, '2020-01-01', '2020-01-16', 'pending', '[]', 150)`,
  );
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

async function pick(rowIndex, search, name) {
  const row = (await page.$$('.doc-line'))[rowIndex];
  await (await row.$('.product-button')).click();
  await page.fill('input[aria-label="Rechercher un produit (nom, SKU)"]', search);
  await page.click(`.product-option:has-text("${name}")`);
}

test('an invoice made with the pickers stores its three rows and totals', async () => {
  await go('#/invoices', 'invoices');
  await page.waitForSelector('.due-panel');
  assert.match(await page.textContent('.due-panel'), /1 facture arrivée à échéance/);
  await page.click('a.new-doc');
  await page.waitForSelector('[data-screen="invoice-editor"]');
  await page.waitForFunction(() => document.querySelector('input[name="number"]').value !== '');
  assert.match(await page.inputValue('input[name="number"]'), /^FA-\d{4}-002$/);

  await page.click('.client-picker > button');
  await page.fill('input[aria-label="Rechercher un client (nom, email)"]', 'atlas');
  await page.click('.client-option:has-text("Amal Benali")');
  await pick(0, 'caf', 'Café');
  await page.fill('.doc-line >> nth=0 >> input[name="quantity"]', '3');
  await page.click('button.add-line');
  await pick(1, 'the', 'Thé');
  await page.click('button.add-line');
  await pick(2, 'SUC', 'Sucre');
  await page.fill('.doc-line >> nth=2 >> input[name="quantity"]', '2');
  await page.fill('input[name="tva_rate"]', '20');
  await page.fill('input[name="remise"]', '5');
  // (59.97 + 12.50 + 14 − 5) × 1.2 = 97.76
  assert.match(await page.textContent('.total-ttc'), /97,76/);
  await page.screenshot({ path: path.join(shots, 'invoice-editor-fr.png'), fullPage: true });

  await page.click('button.save-doc');
  await page.waitForSelector('[data-screen="invoices"] .doc-number');
  assert.equal(await toast('success'), 'Facture enregistrée avec succès.');
  const [invoice] = await select("SELECT * FROM invoices WHERE invoice_number LIKE 'FA-____-002'");
  assert.equal(invoice.total_amount, 97.76);
  assert.equal(invoice.delivery_note_id, null);
  assert.deepEqual(
    JSON.parse(invoice.line_items).map((l) => [l.article_id, l.quantity, l.unit_price, l.article_purchase_price]),
    [
      [1, 3, 19.99, 12],
      [2, 1, 12.5, 8],
      [3, 2, 7, 5],
    ],
  );
  const [remise] = await select('SELECT remise_value, remise_amount FROM invoice_remise WHERE invoice_id = $1', [
    invoice.id,
  ]);
  assert.deepEqual(remise, { remise_value: 5, remise_amount: 5 });
  await clearToasts(page);
});

test('from a delivered note: rows locked; a failed save writes nothing; one retry invoices the note', async () => {
  const stockBefore = await stock();
  const invoicesBefore = await count('invoices');
  const metasBefore = await count('invoice_meta');
  await go('#/invoices/new?fromBL=1', 'invoice-editor');
  await page.waitForSelector('.note-banner');
  assert.match(await page.textContent('.note-banner'), /bon de livraison \u2066BL-2026-001\u2069/);
  assert.equal((await page.$$('.doc-line')).length, 2);
  assert.equal(await page.$('button.add-line'), null);
  for (const selector of ['.product-button', 'input[name="quantity"]', 'input[name="unit_price"]']) {
    assert.ok(await page.$$eval(selector, (all) => all.every((e) => e.disabled)), selector);
  }
  assert.equal(await page.inputValue('input[name="remise"]'), '2.5');
  assert.equal(await page.inputValue('input[name="tva_rate"]'), '20');
  assert.equal(await page.textContent('.client-picker > button'), 'Karim');
  // (32.50 − 2.50) × 1.2 = 36.00
  assert.match(await page.textContent('.total-ttc'), /36,00/);
  await page.screenshot({ path: path.join(shots, 'invoice-editor-locked-fr.png'), fullPage: true });

  await execute(
    `CREATE TRIGGER fail_invoice_remise BEFORE INSERT ON invoice_remise BEGIN SELECT RAISE(ABORT, 'injected'); END`,
  );
  await page.click('button.save-doc');
  assert.equal(await toast('error'), "Erreur lors de l'enregistrement de la facture.");
  assert.equal(await count('invoices'), invoicesBefore);
  assert.equal(await count('invoice_meta'), metasBefore);
  assert.equal(await noteStatus(), 'delivered');
  assert.ok(await page.$('[data-screen="invoice-editor"] .note-banner'), 'the form is kept');
  await clearToasts(page);

  await execute('DROP TRIGGER fail_invoice_remise');
  await page.click('button.save-doc');
  await page.waitForSelector('[data-screen="invoices"]');
  assert.equal(await toast('success'), 'Facture enregistrée. Le bon de livraison est maintenant marqué « Facturé ».');
  assert.equal(await count('invoices'), invoicesBefore + 1);
  const [made] = await select('SELECT * FROM invoices WHERE delivery_note_id = 1');
  assert.equal(made.total_amount, 36);
  assert.equal(await noteStatus(), 'invoiced');
  assert.deepEqual(await stock(), stockBefore);
  await clearToasts(page);
});

test('deleting the invoice made from the note puts the note back, stock untouched', async () => {
  const stockBefore = await stock();
  await page.waitForSelector('.doc-number');
  await page.screenshot({ path: path.join(shots, 'invoices-fr.png'), fullPage: true });
  const [made] = await select('SELECT invoice_number FROM invoices WHERE delivery_note_id = 1');
  const row = page.locator('tbody tr', { hasText: made.invoice_number });
  await row.locator('button.delete-doc').click();
  await page.waitForSelector('[role="dialog"]');
  assert.match(await page.textContent('[role="dialog"]'), /le bon de livraison repassera au statut « Livré »/);
  await page.click('[role="dialog"] button[data-tone="danger"]');
  await page.waitForFunction(
    (num) => ![...document.querySelectorAll('.doc-number')].some((a) => a.textContent === num),
    made.invoice_number,
  );
  assert.equal(await noteStatus(), 'delivered');
  assert.equal((await select('SELECT * FROM invoices WHERE delivery_note_id = 1')).length, 0);
  assert.equal(
    (await select('SELECT * FROM invoice_meta WHERE invoice_id NOT IN (SELECT id FROM invoices)')).length,
    0,
  );
  assert.deepEqual(await stock(), stockBefore);
});

test('in Arabic the list and the editor read right to left', async () => {
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  await page.fill('input[name="doc-search"]', 'zzz');
  assert.equal(await page.textContent('.doc-empty'), 'لا توجد فاتورة تطابق بحثك.');
  await page.fill('input[name="doc-search"]', '');
  await page.waitForSelector('.doc-number');
  await page.screenshot({ path: path.join(shots, 'invoices-ar.png'), fullPage: true });
  await go('#/nouvelle-facture', 'invoice-editor');
  await page.click('.client-picker > button');
  await page.click('.client-option >> nth=0');
  await page.click('.doc-line >> nth=0 >> .product-button');
  await page.click('.product-option >> nth=1');
  await page.screenshot({ path: path.join(shots, 'invoice-editor-ar.png'), fullPage: true });
  // Leaving a changed editor asks first; "continue" stays.
  await page.click('.page-header a.cancel-doc');
  await page.waitForSelector('[role="dialog"]');
  assert.match(await page.textContent('[role="dialog"]'), /هل تريد فعلًا إلغاء إنشاء هذه الفاتورة؟/);
  await page.click('[role="dialog"] button:has-text("متابعة الإدخال")');
  assert.ok(await page.$('[data-screen="invoice-editor"]'));
  await go('#/invoices/new?fromBL=1', 'invoice-editor');
  await page.waitForSelector('.note-banner');
  await page.screenshot({ path: path.join(shots, 'invoice-editor-locked-ar.png'), fullPage: true });
  assert.deepEqual(page.errors, []);
});
