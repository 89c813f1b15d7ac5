// Writes that must not be lost, undone or made twice, through the real host:
// a product form saved over a stock-out keeps the stock and its movement, a
// restock records the change the stock took and cannot pass one billion; a
// delivered note opened in two invoice editors is invoiced once; one
// product on two rows of a note is checked against its stock as a whole,
// and deliver, revert, deliver and delete leave its stock at its start plus
// its movements; the business screen after a failed load offers no save
// until a retry reads the stored rows. The database is read again after a
// restart of the bridge on the same data folder. Screenshots of the business
// screen's failed load in French and Arabic go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, execute, loggedInPage, select, shots, waitForToast } from '../lib/shop.js';
import { takeToast } from '../lib/toasts.js';

let root;
let bridge;
let browser;
let page;

const go = async (hash, screen) => {
  await page.evaluate((h) => (window.location.hash = h), hash);
  await page.waitForSelector(`[data-screen="${screen}"]`);
};
const item = async (name) => (await select(page, 'SELECT * FROM inventory_items WHERE name = $1', [name]))[0];
const changes = async (p, name) =>
  (
    await select(
      p,
      `SELECT quantity_change FROM stock_movements WHERE item_id = (SELECT id FROM inventory_items WHERE name = $1) ORDER BY id`,
      [name],
    )
  ).map((m) => m.quantity_change);
const sum = (values) => values.reduce((a, b) => a + b, 0);
const close = (a, b) => Math.abs(a - b) < 1e-9;
/** Waits until the query's first row's first value is `value`. */
async function until(query, value) {
  for (let i = 0; i < 100; i++) {
    const [row] = await select(page, query);
    if (row && Object.values(row)[0] === value) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`${query} never gave ${value}`);
}
const lines = (...rows) =>
  JSON.stringify(
    rows.map(([id, name, quantity]) => ({
      description: name,
      article_id: id,
      article_name: name,
      quantity,
      unit_price: 4,
      amount: quantity * 4,
    })),
  );

const START = { Café: 3, Thé: 5, Sel: 999999999.5 };

before(async () => {
  mkdirSync(shots, { recursive: true });
  root = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-kept-'));
  bridge = await startBridge({ root });
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
  await execute(page, `INSERT INTO clients (name) VALUES ('Amal Benali')`);
  const atlas = (await execute(page, `INSERT INTO suppliers (name) VALUES ('Atlas')`)).lastInsertId;
  for (const [name, quantity] of Object.entries(START))
    await execute(
      page,
      'INSERT INTO inventory_items (name, quantity, reorder_level, unit_price, supplier_id) VALUES ($1, $2, 0, 10, $3)',
      [name, quantity, atlas],
    );
  await execute(
    page,
    `INSERT INTO business_info (name, address, phone, email, tax_id) VALUES ('Atlas', 'Av. Hassan II', '0522', '', 'IF-9')`,
  );
  await execute(page, `INSERT INTO business_extra (ice, rib, city) VALUES ('0011', 'RIB 22', 'Rabat')`);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

test('the product form saved over a stock-out keeps the stock and its movement; restocks as stored', async () => {
  await go('#/inventory', 'inventory');
  const row = (name) => page.locator('tbody tr', { has: page.locator('.inv-name', { hasText: name }) });
  await row('Café').locator('button[title="Modifier"]').click();
  assert.equal(await page.inputValue('.inv-form input[name="quantity"]'), '3');
  await row('Café').locator('button[title="Sortie de stock"]').click();
  await page.fill('input[name="movement-qty"]', '2');
  await page.click('.inv-panel button[type="submit"]');
  // The form, still open, shows the stock the movement left.
  await page.waitForFunction(() => document.querySelector('.inv-form input[name="quantity"]')?.value === '1');
  await page.fill('.inv-form input[name="price"]', '13');
  await page.click('.inv-form button[type="submit"]');
  await waitForToast(page, 'Produit mis à jour avec succès.');
  const cafe = await item('Café');
  assert.deepEqual([cafe.quantity, cafe.unit_price], [1, 13]);
  assert.deepEqual(await changes(page, 'Café'), [-2]);

  await row('Café').locator('button[title="Réapprovisionner"]').click();
  await page.fill('input[name="movement-qty"]', '0.1234567');
  await page.click('.inv-panel button[type="submit"]');
  await page.waitForSelector('.inv-panel', { state: 'detached' });
  assert.equal((await item('Café')).quantity, 1.123457);
  assert.deepEqual(await changes(page, 'Café'), [-2, 0.123457]);

  await row('Sel').locator('button[title="Réapprovisionner"]').click();
  await page.fill('input[name="movement-qty"]', '1');
  await page.click('.inv-panel button[type="submit"]');
  await page.waitForSelector('.inv-panel .field-error');
  assert.equal(await page.textContent('.inv-panel .field-error'), 'Quantité entre 0 et 1000000000.');
  assert.equal((await item('Sel')).quantity, START.Sel);
  assert.deepEqual(await changes(page, 'Sel'), []);
  assert.deepEqual(page.errors, []);
});

test('a delivered note open in two invoice editors is invoiced once; the second save is refused', async () => {
  const cafe = await item('Café');
  const noteId = (
    await execute(
      page,
      `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
       VALUES ('BL-INV-1', 1, '2026-05-20', 'delivered', $1, 8)`,
      [lines([cafe.id, 'Café', 2])],
    )
  ).lastInsertId;
  const second = await loggedInPage(browser, bridge);
  for (const p of [page, second]) {
    await p.evaluate((h) => (window.location.hash = h), `#/invoices/new?fromBL=${noteId}`);
    await p.waitForSelector('[data-screen="invoice-editor"] .note-banner');
    await p.waitForFunction(() => document.querySelector('input[name="number"]')?.value !== '');
  }
  await page.click('button.save-doc');
  await page.waitForSelector('[data-screen="invoices"]');
  await second.fill('input[name="number"]', 'FA-2026-777');
  await second.click('button.save-doc');
  await waitForToast(
    second,
    "Ce bon de livraison est déjà facturé ou n'est plus « Livré » : la facture n'a pas été enregistrée.",
  );
  assert.ok(await second.$('[data-screen="invoice-editor"] .note-banner'), 'the editor stays open');
  const invoices = await select(page, 'SELECT invoice_number, delivery_note_id FROM invoices');
  assert.equal(invoices.length, 1);
  assert.equal(invoices[0].delivery_note_id, noteId);
  assert.equal((await select(page, 'SELECT COUNT(*) AS n FROM invoice_meta'))[0].n, 1);
  assert.equal((await select(page, 'SELECT status FROM delivery_notes WHERE id = $1', [noteId]))[0].status, 'invoiced');
  assert.deepEqual(second.errors, []);
  await second.context().close();
});

test('one product on two rows: refused above its stock as a whole; deliver, revert, deliver, delete keep the sums', async () => {
  const the = await item('Thé');
  const draft = async (number, ...rows) =>
    (
      await execute(
        page,
        `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
         VALUES ($1, 1, '2026-05-20', 'draft', $2, 0)`,
        [number, lines(...rows.map((q) => [the.id, 'Thé', q]))],
      )
    ).lastInsertId;
  const over = await draft('BL-TWO-1', 3, 4);
  await go(`#/bons-livraison/${over}`, 'delivery-note-sheet');
  await page.waitForSelector('.status-select');
  await page.selectOption('.status-select', 'delivered');
  const { text: refusal } = await takeToast(page, { kind: 'error' });
  assert.equal(refusal.split('Thé').length - 1, 1, refusal);
  assert.match(refusal, /demandé 7, disponible 5/);
  assert.equal((await select(page, 'SELECT status FROM delivery_notes WHERE id = $1', [over]))[0].status, 'draft');
  assert.deepEqual([(await item('Thé')).quantity, await changes(page, 'Thé')], [5, []]);
  await clearToasts(page);

  const within = await draft('BL-TWO-2', 2, 3);
  // The page's reads share its connection: a unit's writes show before its
  // COMMIT. Its movements are its last writes, so their count says it is done.
  const moves = `SELECT COUNT(*) AS n FROM stock_movements WHERE item_id = ${the.id}`;
  const step = async (n, status, quantity) => {
    await until(moves, n);
    assert.equal((await select(page, 'SELECT status FROM delivery_notes WHERE id = $1', [within]))[0]?.status, status);
    const moved = await changes(page, 'Thé');
    const stock = (await item('Thé')).quantity;
    assert.equal(stock, quantity);
    assert.ok(close(stock, START.Thé + sum(moved)), `stock ${stock} and movements ${moved}`);
  };
  await go(`#/bons-livraison/${within}`, 'delivery-note-sheet');
  await page.waitForSelector('.status-select');
  await page.selectOption('.status-select', 'delivered');
  await step(2, 'delivered', 0);
  await page.selectOption('.status-select', 'draft');
  await page.click('[role="dialog"] button[data-tone="primary"]');
  await step(4, 'draft', 5);
  await page.selectOption('.status-select', 'delivered');
  await step(6, 'delivered', 0);

  await go('#/bons-livraison', 'delivery-notes');
  await page
    .locator('tbody tr', { has: page.locator('.doc-number', { hasText: 'BL-TWO-2' }) })
    .locator('button.delete-doc')
    .click();
  await page.click('[role="dialog"] button:has-text("Supprimer et restaurer")');
  await step(8, undefined, 5);
  assert.deepEqual(page.errors, []);
});

test('the business screen after a failed load offers no save; a retry reads the stored rows', async () => {
  // The table out of reach for a moment: the screen's load fails.
  await execute(page, 'ALTER TABLE business_extra RENAME TO business_extra_away');
  await go('#/invoice-settings', 'business-info');
  await page.waitForSelector('.load-failed');
  assert.match(await page.textContent('.load-failed'), /Impossible de lire les informations enregistrées\./);
  assert.equal(await page.isDisabled('button.save-business'), true);
  assert.equal(await page.isEditable('input[name="name"]'), false);
  await page.screenshot({ path: path.join(shots, 'business-info-load-failed-fr.png') });
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.match(await page.textContent('.load-failed'), /تعذّرت قراءة المعلومات المحفوظة/);
  await page.screenshot({ path: path.join(shots, 'business-info-load-failed-ar.png') });
  await page.selectOption('header select.lang-select', 'fr');
  await page.waitForFunction(() => document.documentElement.dir === 'ltr');
  await execute(page, 'ALTER TABLE business_extra_away RENAME TO business_extra');

  await page.click('button.retry-load');
  await page.waitForSelector('.load-failed', { state: 'detached' });
  assert.equal(await page.inputValue('input[name="address"]'), 'Av. Hassan II');
  assert.equal(await page.inputValue('input[name="rib"]'), 'RIB 22');
  await page.fill('input[name="name"]', 'Atlas SARL');
  await page.click('button.save-business');
  await waitForToast(page, 'Informations mises à jour.');
  const [info] = await select(page, 'SELECT name, address, phone, tax_id FROM business_info');
  assert.deepEqual(info, { name: 'Atlas SARL', address: 'Av. Hassan II', phone: '0522', tax_id: 'IF-9' });
  const [extra] = await select(page, 'SELECT ice, rib, city FROM business_extra');
  assert.deepEqual(extra, { ice: '0011', rib: 'RIB 22', city: 'Rabat' });
});

test('after a restart the database holds what the screens said', async () => {
  await browser.close();
  await bridge.stop();
  bridge = await startBridge({ root });
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
  for (const name of Object.keys(START)) {
    const moved = await changes(page, name);
    assert.ok(close((await item(name)).quantity, START[name] + sum(moved)), `${name}: stock and movements`);
  }
  assert.equal((await item('Café')).unit_price, 13);
  assert.equal((await item('Thé')).quantity, 5);
  assert.equal((await select(page, 'SELECT COUNT(*) AS n FROM invoices'))[0].n, 1);
  const [info] = await select(page, 'SELECT name, address FROM business_info');
  assert.deepEqual(info, { name: 'Atlas SARL', address: 'Av. Hassan II' });
  assert.equal((await select(page, 'SELECT COUNT(*) AS n FROM business_extra'))[0].n, 1);
});
