// The counter sale through the real host: Café (5 in stock, sold 12.50,
// bought 8) added six times and refused at the checkout with the stock
// message, then sold by two with the note, the stock and its movement as
// stored; a sale of two lines whose second stock change is made to fail by a
// temporary trigger, leaving every table and the cart as they were, then
// stored by the retry under the number shown; and the cart kept across a
// logout. Screenshots of the catalogue, the cart, the checkout and its
// confirmation in French and Arabic go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import {
  clearToasts,
  defaultCredentials,
  execute,
  loggedInPage,
  select,
  shots,
  snapshot,
  waitForToast,
} from '../lib/shop.js';

let bridge;
let browser;
let page;
let cafe;
let the;

const plain = (text) => text.replace(/[\u2066-\u2069]/g, '').replace(/\u202f|\u00a0/g, ' ');
const year = new Date().getFullYear();
const todayUtc = () => new Date().toISOString().slice(0, 10);
const TABLES = ['delivery_notes', 'delivery_note_meta', 'delivery_note_remise', 'inventory_items', 'stock_movements'];

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 900 } } });
  await execute(page, `INSERT INTO clients (name, email) VALUES ('Amal Benali', 'amal@atlas.ma'), ('Karim', NULL)`);
  cafe = (
    await execute(
      page,
      `INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price)
       VALUES ('Café', 'CF-250', 5, 1, 12.5, 8)`,
    )
  ).lastInsertId;
  the = (
    await execute(
      page,
      `INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price)
       VALUES ('Thé vert', NULL, 10, 2, 4, NULL)`,
    )
  ).lastInsertId;
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

const go = async (hash, screen) => {
  await page.evaluate((h) => (window.location.hash = h), hash);
  await page.waitForSelector(`[data-screen="${screen}"]`);
};
const card = (name) => page.locator('.cat-card', { has: page.locator('.cat-name', { hasText: name }) });
const badge = () => page.$eval('aside a[href="#/cart"]', (a) => a.querySelector('[data-badge]')?.textContent ?? null);

async function openCatalogue() {
  await go('#/products', 'catalogue');
  await page.waitForSelector('.cat-card');
}

/** Opens the checkout and waits for its proposed number. */
async function openCheckout() {
  await go('#/checkout', 'checkout');
  await page.waitForFunction(() => (document.querySelector('input[name="number"]')?.value ?? '') !== '');
}

async function chooseClient(name) {
  await page.click('.ck-client button[aria-haspopup]');
  await page.click(`.ck-client [role="option"]:has-text("${name}")`);
}

async function screenshotsInArabic(name) {
  await page.selectOption('header select.lang-select', 'ar');
  await page.screenshot({ path: path.join(shots, `${name}-ar.png`), fullPage: true });
  await page.selectOption('header select.lang-select', 'fr');
}

test('Café added six times: the badge says 6, the checkout refuses the sale and writes nothing', async () => {
  await openCatalogue();
  assert.deepEqual(await page.$$eval('.cat-name', (ns) => ns.map((n) => n.textContent)), ['Thé vert', 'Café']);
  for (let i = 0; i < 6; i++) await card('Café').locator('button.cat-add').click();
  assert.equal(await page.textContent('.cart-link'), 'Panier (6)');
  assert.equal(await badge(), '6');
  await page.screenshot({ path: path.join(shots, 'catalogue-fr.png'), fullPage: true });
  await screenshotsInArabic('catalogue');

  await page.click('.cart-link');
  await page.waitForSelector('[data-screen="cart"] .cart-line');
  assert.equal(plain(await page.textContent('.cart-total')), '75,00 Dhs');
  await page.screenshot({ path: path.join(shots, 'cart-fr.png'), fullPage: true });
  await screenshotsInArabic('cart');

  await page.click('.cart-checkout');
  await page.waitForSelector('[data-screen="checkout"]');
  await page.waitForFunction(() => (document.querySelector('input[name="number"]')?.value ?? '') !== '');
  assert.equal(await page.inputValue('input[name="number"]'), `BL-${year}-001`);
  assert.equal(await page.inputValue('input[name="issue_date"]'), todayUtc());

  const before = await snapshot(page, TABLES);
  await page.click('button.ck-submit');
  await waitForToast(page, 'Sélectionnez un client pour le bon de livraison.');
  await clearToasts(page);

  await chooseClient('Amal Benali');
  await page.click('button.ck-submit');
  await waitForToast(
    page,
    'Stock insuffisant pour :\n• \u2068Café\u2069 : demandé 6, disponible 5\n\nRéduisez la quantité au stock disponible pour enregistrer.',
  );
  await clearToasts(page);
  assert.deepEqual(await snapshot(page, TABLES), before, 'a refused sale writes nothing');
  assert.equal(await badge(), '6', 'the cart is kept');
  assert.equal(await page.isDisabled('button.ck-submit'), false);
});

test('two Cafés, dated earlier: the confirmation, the delivered note, the stock and its movement', async () => {
  await go('#/cart', 'cart');
  await page.fill('.cart-line input[name="cart-qty"]', '2');
  assert.equal(await badge(), '2');
  await page.click('.cart-checkout');
  await openCheckout();
  await chooseClient('Amal Benali');
  await page.fill('input[name="issue_date"]', '2026-01-15');
  await page.screenshot({ path: path.join(shots, 'checkout-fr.png'), fullPage: true });
  await screenshotsInArabic('checkout');

  await page.click('button.ck-submit');
  await page.waitForSelector('.ck-confirmed');
  assert.equal(await page.textContent('.ck-confirmed h2'), 'Bon de livraison créé avec succès');
  assert.equal(
    plain(await page.textContent('.ck-confirmed-msg')),
    `Le bon de livraison BL-${year}-001 a été créé pour un total de 25,00 Dhs.`,
  );
  assert.equal(await badge(), null, 'the cart is empty');
  const [note] = await select(page, 'SELECT * FROM delivery_notes');
  assert.equal(await page.getAttribute('.ck-view-note', 'href'), `#/bons-livraison/${note.id}`);
  assert.equal(await page.getAttribute('.ck-back-catalog', 'href'), '#/products');
  assert.deepEqual(note, {
    id: note.id,
    delivery_number: `BL-${year}-001`,
    client_id: 1,
    issue_date: '2026-01-15',
    status: 'delivered',
    line_items:
      `[{"description":"Café","quantity":2,"unit_price":12.5,"amount":25,"article_id":${cafe},` +
      `"article_name":"Café","article_purchase_price":8}]`,
    total_amount: 25,
  });
  assert.deepEqual(await select(page, 'SELECT * FROM delivery_note_meta'), []);
  assert.deepEqual(await select(page, 'SELECT * FROM delivery_note_remise'), []);
  assert.deepEqual(await select(page, 'SELECT id, quantity FROM inventory_items ORDER BY id'), [
    { id: cafe, quantity: 3 },
    { id: the, quantity: 10 },
  ]);
  assert.deepEqual(await select(page, 'SELECT item_id, quantity_change, movement_type, date FROM stock_movements'), [
    { item_id: cafe, quantity_change: -2, movement_type: 'delivery', date: '2026-01-15' },
  ]);
  await page.screenshot({ path: path.join(shots, 'checkout-confirmed-fr.png'), fullPage: true });
  await screenshotsInArabic('checkout-confirmed');
  assert.deepEqual(page.errors, []);
});

test('a failing second stock change leaves every table and the cart as they were; the retry stores the number shown', async () => {
  await openCatalogue();
  await card('Café').locator('button.cat-add').click();
  await card('Thé vert').locator('button.cat-add').click();
  await openCheckout();
  const shown = await page.inputValue('input[name="number"]');
  assert.equal(shown, `BL-${year}-002`);
  await chooseClient('Karim');
  const before = await snapshot(page, TABLES);
  await execute(
    page,
    `CREATE TRIGGER fail_second_stock BEFORE UPDATE OF quantity ON inventory_items WHEN OLD.id = ${the}
     BEGIN SELECT RAISE(ABORT, 'injected failure'); END`,
  );
  try {
    await page.click('button.ck-submit');
    await waitForToast(page, "Erreur lors de l'enregistrement de la commande.");
    await clearToasts(page);
    assert.deepEqual(await snapshot(page, TABLES), before, 'nothing is written');
    assert.equal(await badge(), '2', 'the cart is kept');
    assert.equal(await page.$$eval('.ck-line', (rows) => rows.length), 2);
    assert.ok(page.logs.some((l) => l.startsWith('[VORN] checkout failed')));
  } finally {
    await execute(page, 'DROP TRIGGER IF EXISTS fail_second_stock');
  }

  await page.click('button.ck-submit');
  await page.waitForSelector('.ck-confirmed');
  assert.match(plain(await page.textContent('.ck-confirmed-msg')), new RegExp(`^Le bon de livraison ${shown} `));
  const notes = await select(page, 'SELECT delivery_number, client_id, total_amount FROM delivery_notes ORDER BY id');
  assert.deepEqual(notes.at(-1), { delivery_number: shown, client_id: 2, total_amount: 16.5 });
  assert.deepEqual(await select(page, 'SELECT id, quantity FROM inventory_items ORDER BY id'), [
    { id: cafe, quantity: 2 },
    { id: the, quantity: 9 },
  ]);
  assert.equal((await select(page, 'SELECT COUNT(*) AS n FROM stock_movements'))[0].n, 3);
});

test('the cart outlives a logout and a new login', async () => {
  await openCatalogue();
  await card('Thé vert').locator('button.cat-add').click();
  assert.equal(await badge(), '1');
  await page.click('header button:has-text("Déconnexion")');
  await page.click('[role="dialog"] button:has-text("Déconnexion")');
  await page.waitForSelector('input[name="username"]');
  await page.fill('input[name="username"]', defaultCredentials.username);
  await page.fill('input[name="password"]', defaultCredentials.password);
  await page.press('input[name="password"]', 'Enter');
  await page.waitForSelector('aside nav');
  assert.equal(await badge(), '1');
  await go('#/cart', 'cart');
  assert.deepEqual(await page.$$eval('.cart-name', (ns) => ns.map((n) => n.textContent)), ['Thé vert']);
});
