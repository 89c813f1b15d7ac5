// Delivery notes and quotes through the real host. A delivered note of 4 made
// with the pickers takes a product from 10 to 6 with one "delivery" movement;
// taken back to draft it puts the 4 back ("delivery_cancel"); delivered again,
// invoiced (badge, no way back), its invoice deleted, then the note deleted
// with "Supprimer et restaurer": 10 again. A save made to fail at its second
// line's movement by a temporary trigger writes nothing. A save above the
// stock is refused with the short line's toast. A quote is created and
// printed. Screenshots of the six screens in French and Arabic go to
// <repo>/build/screenshots/.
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
const quantities = async () =>
  (await select('SELECT quantity FROM inventory_items ORDER BY id')).map((r) => r.quantity);
const movements = async () =>
  (await select('SELECT item_id, quantity_change, movement_type, date FROM stock_movements ORDER BY id')).map((m) => [
    m.item_id,
    m.quantity_change,
    m.movement_type,
  ]);
const noteStatus = async (id) => (await select('SELECT status FROM delivery_notes WHERE id = $1', [id]))[0]?.status;
const count = async (table) => (await select(`SELECT COUNT(*) AS n FROM "${table}"`))[0].n;
/** The text of the next toast of this kind that appeared. */
const toast = async (kind) => (await takeToast(page, { kind })).text;
/** Waits until the query's first row's first value is `value`. */
async function until(query, value) {
  for (let i = 0; i < 100; i++) {
    const [row] = await select(query);
    if (row && Object.values(row)[0] === value) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`${query} never gave ${value}`);
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 1100 } } });
  await execute(`INSERT INTO clients (name, email) VALUES ('Amal Benali', 'amal@atlas.ma'), ('Karim', NULL)`);
  await execute(
    `INSERT INTO inventory_items (name, sku, quantity, unit_price, purchase_price)
     VALUES ('Café', 'CAF', 10, 20, 12), ('Thé', 'THE', 5, 12.5, 8), ('Épuisé', 'EPU', 0, 3, 1)`,
  );
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

async function pick(rowIndex, search, name) {
  const row = (await page.$$('.doc-line'))[rowIndex];
  await (await row.$('.product-button')).click();
  await page.fill('.doc-line >> nth=' + rowIndex + ' >> input[aria-label="Rechercher un produit"]', search);
  await page.click(`.product-option:has-text("${name}")`);
}

async function newNote(lines) {
  await go('#/bons-livraison/new', 'delivery-note-editor');
  await page.waitForFunction(() => document.querySelector('input[name="number"]').value !== '');
  await page.click('.client-picker > button');
  await page.click('.client-option:has-text("Amal Benali")');
  for (const [i, [search, name, quantity]] of lines.entries()) {
    if (i > 0) await page.click('button.add-line');
    await pick(i, search, name);
    await page.fill(`.doc-line >> nth=${i} >> input[name="quantity"]`, String(quantity));
  }
}

test('a delivered note made with the pickers takes the stock out; back to draft puts it back', async () => {
  await newNote([['caf', 'Café', 4]]);
  // Only products in stock are offered.
  await page.click('button.add-line');
  await page.click('.doc-line >> nth=1 >> .product-button');
  assert.equal(await page.$('.product-option:has-text("Épuisé")'), null);
  await page.click('.doc-line >> nth=1 >> button[title="Supprimer la ligne"]');
  assert.equal(await page.getAttribute('.doc-line >> nth=0 >> input[name="quantity"]', 'max'), '10');
  assert.equal(await page.textContent('.doc-line >> nth=0 >> .stock-line'), '10 en stock');
  await page.screenshot({ path: path.join(shots, 'delivery-note-editor-fr.png'), fullPage: true });
  await page.click('button.save-doc');
  await page.waitForSelector('[data-screen="delivery-notes"] .doc-number');
  assert.equal(await toast('success'), 'Bon de livraison enregistré avec succès.');
  await clearToasts(page);
  assert.deepEqual(await quantities(), [6, 5, 0]);
  assert.deepEqual(await movements(), [[1, -4, 'delivery']]);
  const [note] = await select('SELECT * FROM delivery_notes');
  assert.equal(note.status, 'delivered');
  assert.equal((await select('SELECT date FROM stock_movements'))[0].date, note.issue_date);
  assert.ok(await page.$('a.make-from'), 'the create-invoice link of a delivered note');
  await page.screenshot({ path: path.join(shots, 'delivery-notes-fr.png'), fullPage: true });

  await go(`#/bons-livraison/${note.id}`, 'delivery-note-sheet');
  await page.waitForSelector('.doc');
  assert.ok((await page.textContent('.doc')).includes('BON DE LIVRAISON'));
  assert.equal(await page.$$eval('.doc .sig-box', (b) => b.length), 2);
  await page.screenshot({ path: path.join(shots, 'delivery-note-sheet-fr.png'), fullPage: false });
  await page.selectOption('.status-select', 'draft');
  await page.waitForSelector('[role="dialog"]');
  assert.match(await page.textContent('[role="dialog"]'), /Revenir au brouillon et remettre les produits en stock \?/);
  await page.click('[role="dialog"] button[data-tone="primary"]');
  await until(`SELECT status FROM delivery_notes WHERE id = ${note.id}`, 'draft');
  assert.deepEqual(await quantities(), [10, 5, 0]);
  assert.deepEqual(await movements(), [
    [1, -4, 'delivery'],
    [1, 4, 'delivery_cancel'],
  ]);

  await page.selectOption('.status-select', 'delivered');
  await until(`SELECT status FROM delivery_notes WHERE id = ${note.id}`, 'delivered');
  assert.deepEqual(await quantities(), [6, 5, 0]);
  assert.equal((await movements()).length, 3);
  assert.deepEqual(page.errors, []);
});

test('invoiced: badge and no way back; its invoice deleted, the note deleted with restoration gives 10 again', async () => {
  const [note] = await select('SELECT * FROM delivery_notes');
  await go(`#/bons-livraison/${note.id}`, 'delivery-note-sheet');
  await page.click('a.create-invoice');
  await page.waitForSelector('[data-screen="invoice-editor"] .note-banner');
  await page.click('button.save-doc');
  await page.waitForSelector('[data-screen="invoices"]');
  await clearToasts(page);
  assert.equal(await noteStatus(note.id), 'invoiced');

  await go(`#/bons-livraison/${note.id}`, 'delivery-note-sheet');
  await page.waitForSelector('.invoiced-badge');
  assert.equal(await page.$('.status-select'), null);
  assert.match(await page.textContent('.invoiced-banner'), /Ce bon a été facturé :/);
  assert.equal(await page.$('a.create-invoice'), null);

  // Refused on the list while invoiced.
  await go('#/bons-livraison', 'delivery-notes');
  await page.waitForSelector('.doc-number');
  await page.click('button.delete-doc');
  assert.equal(await toast('error'), "Ce bon de livraison est lié à une facture. Supprimez d'abord la facture.");
  await clearToasts(page);

  await go('#/invoices', 'invoices');
  await page.waitForSelector('.doc-number');
  await page.click('button.delete-doc');
  await page.click('[role="dialog"] button[data-tone="danger"]');
  await until(`SELECT status FROM delivery_notes WHERE id = ${note.id}`, 'delivered');
  assert.deepEqual(await quantities(), [6, 5, 0]);

  await go('#/bons-livraison', 'delivery-notes');
  await page.waitForSelector('.doc-number');
  await page.click('button.delete-doc');
  await page.waitForSelector('[role="dialog"]');
  assert.match(await page.textContent('[role="dialog"]'), /Le stock déduit à la livraison peut être remis\./);
  await page.click('[role="dialog"] button:has-text("Supprimer et restaurer")');
  await page.waitForSelector('.doc-empty');
  assert.deepEqual(await quantities(), [10, 5, 0]);
  assert.deepEqual((await movements()).at(-1), [1, 4, 'delivery_cancel']);
  assert.equal(await count('delivery_note_meta'), 0);
  assert.deepEqual(page.errors, []);
});

test('a save failing at its second line’s movement leaves no note and every quantity as it was', async () => {
  const before = [await quantities(), await movements(), await count('delivery_notes')];
  await execute(
    `CREATE TRIGGER fail_second_move BEFORE INSERT ON stock_movements WHEN NEW.item_id = 2
     BEGIN SELECT RAISE(ABORT, 'injected'); END`,
  );
  try {
    await newNote([
      ['caf', 'Café', 2],
      ['the', 'Thé', 1],
    ]);
    await page.click('button.save-doc');
    assert.equal(await toast('error'), "Erreur lors de l'enregistrement du bon de livraison.");
    assert.deepEqual([await quantities(), await movements(), await count('delivery_notes')], before);
    assert.equal(await count('delivery_note_meta'), 0);
  } finally {
    await execute('DROP TRIGGER fail_second_move');
  }
  await clearToasts(page);
});

test('a save above the stock bought meanwhile is refused with the short row marked', async () => {
  await newNote([
    ['caf', 'Café', 2],
    ['the', 'Thé', 5],
  ]);
  await execute('UPDATE inventory_items SET quantity = 3 WHERE id = 2');
  await page.click('button.save-doc');
  assert.equal(
    await toast('error'),
    'Stock insuffisant pour :\n• \u2068Thé\u2069 : demandé 5, disponible 3\n\nRéduisez la quantité au stock disponible pour enregistrer.',
  );
  assert.equal(
    await page.textContent('.doc-line >> nth=1 >> .stock-line'),
    '• \u2068Thé\u2069 : demandé 5, disponible 3',
  );
  assert.equal(await count('delivery_notes'), 0);
  await clearToasts(page);
  await execute('UPDATE inventory_items SET quantity = 5 WHERE id = 2');
});

test('a quote is created, listed and printed', async () => {
  await go('#/devis/new', 'quote-editor');
  await page.waitForFunction(() => document.querySelector('input[name="due_date"]').value !== '');
  await page.click('.client-picker > button');
  await page.click('.client-option:has-text("Karim")');
  await pick(0, 'EPU', 'Épuisé');
  await page.fill('.doc-line >> nth=0 >> input[name="quantity"]', '7');
  await page.selectOption('select[name="status"]', 'pending');
  await page.screenshot({ path: path.join(shots, 'quote-editor-fr.png'), fullPage: true });
  await page.click('button.save-doc');
  await page.waitForSelector('[data-screen="quotes"] .doc-number');
  assert.equal(await toast('success'), 'Devis enregistré avec succès.');
  await clearToasts(page);
  const [quote] = await select('SELECT * FROM quotes');
  assert.match(quote.quote_number, /^DEV-\d{4}-001$/);
  assert.equal(JSON.parse(quote.line_items)[0].article_purchase_price, undefined);
  assert.deepEqual(await quantities(), [10, 5, 0]);
  // Expired while pending: the amber panel.
  await execute(`UPDATE quotes SET valid_until = '2020-01-01'`);
  await go('#/devis/new', 'quote-editor');
  await go('#/devis', 'quotes');
  await page.waitForSelector('.due-panel');
  assert.match(await page.textContent('.due-panel'), /1 devis arrivé à expiration/);
  await page.screenshot({ path: path.join(shots, 'quotes-fr.png'), fullPage: true });

  await go(`#/devis/${quote.id}`, 'quote-sheet');
  await page.waitForSelector('.doc');
  assert.match(await page.textContent('.doc'), /Validité :\s*Jusqu'au/);
  await page.screenshot({ path: path.join(shots, 'quote-sheet-fr.png'), fullPage: false });
  await page.evaluate(() => {
    window.__printedTitles = [];
    window.print = () => window.__printedTitles.push(document.title);
  });
  await page.click('button.print-button');
  await page.waitForFunction(() => window.__printedTitles.length === 1);
  assert.deepEqual(await page.evaluate(() => window.__printedTitles), [quote.quote_number]);
  const pdf = await page.pdf({ preferCSSPageSize: true });
  assert.equal(Buffer.from(pdf).subarray(0, 4).toString(), '%PDF');
  assert.deepEqual(page.errors, []);
});

test('in Arabic the six screens read right to left', async () => {
  await execute(
    `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('BL-2026-050', 1, '2026-01-10', 'draft', '[]', 0)`,
  );
  await go('#/bons-livraison', 'delivery-notes');
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  await page.waitForSelector('.doc-number');
  await page.screenshot({ path: path.join(shots, 'delivery-notes-ar.png'), fullPage: true });
  const [note] = await select(`SELECT id FROM delivery_notes WHERE delivery_number = 'BL-2026-050'`);
  await go(`#/bons-livraison/${note.id}`, 'delivery-note-sheet');
  await page.waitForSelector('.doc');
  await page.screenshot({ path: path.join(shots, 'delivery-note-sheet-ar.png'), fullPage: false });
  await go('#/bons-livraison/new', 'delivery-note-editor');
  await page.click('.doc-line >> nth=0 >> .product-button');
  await page.click('.product-option >> nth=0');
  await page.screenshot({ path: path.join(shots, 'delivery-note-editor-ar.png'), fullPage: true });
  await go('#/devis', 'quotes');
  await page.waitForSelector('.due-panel');
  await page.screenshot({ path: path.join(shots, 'quotes-ar.png'), fullPage: true });
  await go('#/devis/new', 'quote-editor');
  await page.screenshot({ path: path.join(shots, 'quote-editor-ar.png'), fullPage: true });
  const [quote] = await select('SELECT id FROM quotes');
  await go(`#/devis/${quote.id}`, 'quote-sheet');
  await page.waitForSelector('.doc');
  await page.screenshot({ path: path.join(shots, 'quote-sheet-ar.png'), fullPage: false });
  assert.deepEqual(page.errors, []);
});
