// The inventory screen through the real host: a product refused without a
// supplier, created, taken out of stock beyond what it holds and restocked
// by half a unit, a movement whose insert fails leaving the quantity as it
// was, the restock request in the address, an edit, a search and a deletion
// with the product's movements, and a shop larger than the first view (its
// newest products first, the rest in reach). Screenshots in French and
// Arabic go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, execute, loggedInPage, select, shots, snapshot, waitForToast } from '../lib/shop.js';

let bridge;
let browser;
let page;
let atlas;

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
  atlas = (await execute(page, 'INSERT INTO suppliers (name) VALUES ($1)', ['Atlas Distribution'])).lastInsertId;
  await page.click('aside a[href="#/inventory"]');
  await page.waitForSelector('[data-screen="inventory"] table, [data-screen="inventory"] .inv-empty');
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

const items = () =>
  select(
    page,
    'SELECT id, name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id FROM inventory_items ORDER BY id',
  );
const movements = () =>
  select(page, 'SELECT item_id, quantity_change, movement_type, date FROM stock_movements ORDER BY id');
const tableNames = () => page.$$eval('.inv-name', (cells) => cells.map((c) => c.textContent));
const row = (name) => page.locator('tbody tr', { has: page.locator('.inv-name', { hasText: name }) });
const waitToast = (text) => waitForToast(page, text);
const plain = (text) => text.replace(/[\u2066-\u2069]/g, '').replace(/\s/g, ' ');
const todayUtc = () => new Date().toISOString().slice(0, 10);

/** Leaves the screen for the dashboard, then opens the address given (the screen loads its lists afresh). */
async function reopen(hash = '#/inventory') {
  await page.click('aside a[href="#/"]');
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  await page.evaluate((h) => {
    location.hash = h;
  }, hash);
  await page.waitForSelector('[data-screen="inventory"] .inv-name, [data-screen="inventory"] .inv-empty');
}

async function fillForm(values) {
  for (const [name, value] of Object.entries(values)) await page.fill(`.inv-form input[name="${name}"]`, value);
}

test('a product without a supplier is refused with a toast and nothing is written', async () => {
  assert.equal(await page.textContent('.inv-empty'), 'Aucun produit à afficher.');
  await page.click('.inv-add');
  assert.equal(await page.textContent('.inv-form h2'), 'Nouveau produit');
  assert.deepEqual(await page.$$eval('.inv-form input[type="number"]', (inputs) => inputs.map((i) => i.value)), [
    '0',
    '0',
    '0',
    '0',
  ]);
  await fillForm({ name: 'Café', quantity: '3' });
  await page.click('.inv-form button[type="submit"]');
  await waitToast('Sélectionnez un fournisseur.');
  assert.deepEqual(await items(), []);
});

test('create Café, take 10 out of 3 (stock 0, movement −10), then restock 0.5', async () => {
  // Counterparties are not offered; Inconnue and Atlas are.
  await page.click('.inv-form button[aria-haspopup]');
  const offered = await page.$$eval('.inv-form [role="option"]', (os) => os.map((o) => o.textContent));
  assert.deepEqual(offered.sort(), ['Atlas Distribution', 'Inconnue']);
  await page.click('.inv-form [role="option"]:has-text("Atlas Distribution")');
  await fillForm({ sku: 'CF-250', reorder: '1', price: '12.5', purchasePrice: '8' });
  await page.click('.inv-form button[type="submit"]');
  await waitToast('Produit ajouté avec succès.');
  await page.waitForSelector('.inv-form', { state: 'detached' });
  const [cafe] = await items();
  assert.deepEqual(cafe, {
    id: cafe.id,
    name: 'Café',
    sku: 'CF-250',
    quantity: 3,
    reorder_level: 1,
    unit_price: 12.5,
    purchase_price: 8,
    supplier_id: atlas,
  });
  assert.deepEqual(await movements(), [], 'a new product with a quantity writes no movement');
  const cells = await row('Café').locator('td').allTextContents();
  assert.deepEqual(cells.slice(0, 7).map(plain), [
    'CaféCF-250',
    'Atlas Distribution',
    '3',
    '1',
    '12,50 Dhs',
    '8,00 Dhs',
    '37,50 Dhs',
  ]);

  await row('Café').locator('button[title="Sortie de stock"]').click();
  assert.equal(await page.textContent('.inv-panel h2'), 'Sortie de stock — Café');
  assert.equal(await page.evaluate(() => document.activeElement?.name), 'movement-qty');
  await page.fill('input[name="movement-qty"]', '10');
  await page.click('.inv-panel button[type="submit"]');
  await page.waitForSelector('.inv-panel', { state: 'detached' });
  assert.equal((await items())[0].quantity, 0);
  assert.deepEqual(await movements(), [
    { item_id: cafe.id, quantity_change: -10, movement_type: 'sale', date: todayUtc() },
  ]);
  assert.equal(await row('Café').locator('.inv-qty [data-tone]').getAttribute('data-tone'), 'danger');

  await row('Café').locator('button[title="Réapprovisionner"]').click();
  assert.equal(await page.textContent('.inv-panel h2'), 'Réapprovisionner — Café');
  assert.equal(await page.inputValue('input[name="movement-qty"]'), '1');
  await page.fill('input[name="movement-qty"]', '0.5');
  await page.click('.inv-panel button[type="submit"]');
  await page.waitForSelector('.inv-panel', { state: 'detached' });
  assert.equal((await items())[0].quantity, 0.5);
  assert.deepEqual((await movements()).at(-1), {
    item_id: cafe.id,
    quantity_change: 0.5,
    movement_type: 'restock',
    date: todayUtc(),
  });
  assert.equal(await row('Café').locator('.inv-qty [data-tone]').getAttribute('data-tone'), 'warn');
});

test('a failure in the movement insert leaves the quantity as it was and writes no movement', async () => {
  const before = await snapshot(page, ['inventory_items', 'stock_movements']);
  await execute(
    page,
    `CREATE TRIGGER fail_movement BEFORE INSERT ON stock_movements
     BEGIN SELECT RAISE(ABORT, 'injected failure'); END`,
  );
  try {
    await row('Café').locator('button[title="Réapprovisionner"]').click();
    await page.fill('input[name="movement-qty"]', '4');
    await page.click('.inv-panel button[type="submit"]');
    await waitToast("Erreur lors de l'enregistrement.");
  } finally {
    await execute(page, 'DROP TRIGGER fail_movement');
  }
  assert.deepEqual(await snapshot(page, ['inventory_items', 'stock_movements']), before);
  assert.ok(await page.$('.inv-panel'), 'the panel stays open');
  assert.ok(page.logs.some((l) => l.startsWith('[VORN] movement failed')));
  await page.click('.inv-panel button[aria-label="Fermer"]');
});

test('restock=<id> opens that product restock panel with 1; an unknown id opens nothing', async () => {
  const [cafe] = await items();
  await reopen(`#/inventory?restock=${cafe.id}`);
  await page.waitForSelector('.inv-panel');
  assert.equal(await page.textContent('.inv-panel h2'), 'Réapprovisionner — Café');
  assert.equal(await page.inputValue('input[name="movement-qty"]'), '1');

  await reopen('#/inventory?restock=9999');
  assert.equal(await page.$('.inv-panel'), null);
  await reopen();
});

test('edit keeps a counterparty supplier, search finds by folded name, delete takes the movements', async () => {
  const [cafe] = await items();
  const bank = (await select(page, "SELECT id FROM suppliers WHERE name = 'La Banque'"))[0].id;
  await execute(page, 'UPDATE inventory_items SET supplier_id = $1 WHERE id = $2', [bank, cafe.id]);
  await execute(
    page,
    'INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, supplier_id) VALUES ($1, $2, 40, 5, 3, $3)',
    ['Thé vert', 'TV-1', atlas],
  );
  await reopen();
  assert.deepEqual(await tableNames(), ['Thé vert', 'Café']);
  assert.equal(await row('Café').locator('.inv-supplier').textContent(), 'La Banque');

  await row('Café').locator('button[title="Modifier"]').click();
  assert.equal(await page.textContent('.inv-form h2'), 'Modifier le produit');
  assert.equal(await page.textContent('.inv-form button[aria-haspopup]'), 'Fournisseur');
  await fillForm({ price: '13' });
  await page.click('.inv-form button[type="submit"]');
  await waitToast('Produit mis à jour avec succès.');
  const edited = (await items()).find((i) => i.id === cafe.id);
  assert.deepEqual([edited.unit_price, edited.supplier_id, edited.quantity], [13, bank, 0.5]);

  await page.fill('input[name="inv-search"]', 'CAFE');
  assert.deepEqual(await tableNames(), ['Café']);
  await page.fill('input[name="inv-search"]', 'tv-');
  assert.deepEqual(await tableNames(), ['Thé vert']);
  await page.fill('input[name="inv-search"]', 'zzz');
  assert.equal(await page.textContent('.inv-empty'), 'Aucun produit à afficher.');
  await page.fill('input[name="inv-search"]', '');

  await row('Café').locator('button[title="Supprimer"]').click();
  const dialog = page.locator('[role="dialog"]');
  assert.equal(await dialog.locator('h2').textContent(), 'Supprimer le produit');
  assert.equal(
    await dialog.locator('p').textContent(),
    'Voulez-vous vraiment supprimer le produit "\u2068Café\u2069" ? Cette action est irréversible.',
  );
  await dialog.locator('button[data-tone="danger"]').click();
  await page.waitForFunction(() => ![...document.querySelectorAll('.inv-name')].some((c) => c.textContent === 'Café'));
  assert.deepEqual(
    (await items()).map((i) => i.name),
    ['Thé vert'],
  );
  assert.deepEqual(await movements(), []);
});

test('screenshots in French and in Arabic, right to left', async () => {
  await execute(
    page,
    'INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id) VALUES ($1, $2, 0, 2, 25, 18, $3)',
    ['Huile d’olive 1 L', 'HO-1L', atlas],
  );
  await execute(
    page,
    'INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id) VALUES ($1, $2, 2, 3, 9.5, 7, $3)',
    ['Sucre en morceaux', 'SM-1K', atlas],
  );
  await reopen();
  await row('Sucre en morceaux').locator('button[title="Réapprovisionner"]').click();
  await clearToasts(page);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, 'inventory-fr.png'), fullPage: true });

  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.textContent('[data-screen="inventory"] h1'), 'المخزن');
  assert.equal(await page.textContent('.inv-panel h2'), 'إعادة التموين — Sucre en morceaux');
  const product = await page.locator('thead th').first().boundingBox();
  const actions = await page.locator('thead th').last().boundingBox();
  assert.ok(product.x > actions.x, 'the product column stands at the right');
  assert.equal(await page.$eval('main', (m) => m.scrollWidth <= m.clientWidth), true, 'nothing sticks out sideways');
  await page.screenshot({ path: path.join(shots, 'inventory-ar.png'), fullPage: true });
  await page.selectOption('header select.lang-select', 'fr');
  assert.deepEqual(page.errors, []);
});

test('a shop larger than the first view: newest first, every product in reach by scrolling, search and restock reach the oldest', async () => {
  await execute(
    page,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
     INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, supplier_id)
     SELECT 'Lot n°' || i, 'LOT-' || i, i, 5, 2, $1 FROM n`,
    [atlas],
  );
  const all = (await items()).sort((a, b) => b.id - a.id);
  const oldest = all.find((i) => i.name === 'Lot n°1');
  await reopen(`#/inventory?restock=${oldest.id}`);
  await page.waitForSelector('.inv-panel');
  assert.equal(await page.textContent('.inv-panel h2'), 'Réapprovisionner — Lot n°1');
  assert.equal((await tableNames())[0], 'Lot n°100');

  // Each scroll to the last row drawn brings more, until every product is drawn, in order.
  for (let drawn = (await tableNames()).length; drawn < all.length; drawn = (await tableNames()).length) {
    await page.locator('tbody tr').last().scrollIntoViewIfNeeded();
    await page.waitForFunction((n) => document.querySelectorAll('.inv-name').length > n, drawn);
  }
  assert.deepEqual(
    await tableNames(),
    all.map((i) => i.name),
  );

  await page.fill('input[name="inv-search"]', 'lot n°1');
  assert.deepEqual(await tableNames(), [
    'Lot n°100',
    ...Array.from({ length: 10 }, (_, k) => `Lot n°${19 - k}`),
    'Lot n°1',
  ]);
  await page.fill('input[name="inv-search"]', '');
  assert.deepEqual(page.errors, []);
});
