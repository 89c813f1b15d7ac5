// The dashboard and the stock alerts through the real host: a fresh shop
// (the supplier tile without the cheque counterparties, no movement, healthy
// stock), then products at, below and above their thresholds and a stock-out
// made in the inventory: the tiles, the latest movements, the low list, the
// alert cards with their order, borders, pills and last movements, and the
// restock link opening the inventory's panel. Screenshots in French and
// Arabic go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, execute, loggedInPage, shots, waitForToast } from '../lib/shop.js';
import { takeAllToasts } from '../lib/toasts.js';

let bridge;
let browser;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

const plain = (text) => (text ?? '').replace(/[\u2066-\u2069]/g, '').replace(/\s/g, ' ');
const texts = async (selector) => (await page.$$eval(selector, (els) => els.map((e) => e.textContent))).map(plain);
const todayUtc = () => new Date().toISOString().slice(0, 10);

/** Opens the address through another screen, so the screen loads its lists afresh. */
async function open(hash) {
  await page.evaluate(() => {
    location.hash = '#/suppliers';
  });
  await page.waitForSelector('[data-screen="suppliers"]', { state: 'attached' });
  await page.evaluate((h) => {
    location.hash = h;
  }, hash);
}

/** The dashboard with every list settled: no spinner left, a value in the stock value tile. */
async function openDashboard() {
  await open('#/');
  await page.waitForSelector('[data-screen="dashboard"] [data-tile="value"]');
  await page.waitForFunction(
    () =>
      !document.querySelector('[data-screen="dashboard"] .spinner') &&
      document.querySelector('[data-tile="value"] .dash-tile-value')?.textContent !== '—',
  );
}

async function openAlerts() {
  await open('#/alerts');
  await page.waitForSelector('[data-screen="alerts"] .alert-card, [data-screen="alerts"] .alert-healthy');
}

const tiles = () => texts('[data-screen="dashboard"] .dash-tile-value');
const summary = () => texts('[data-screen="dashboard"] .dash-summary-value');

test('a fresh shop: one supplier of goods, no movement, every stock healthy', async () => {
  await page.waitForSelector('[data-screen="dashboard"]');
  await openDashboard();
  assert.equal(await page.textContent('[data-screen="dashboard"] h1'), 'Tableau de bord');
  // Only "Inconnue" of the four built-in rows is a supplier of goods.
  assert.deepEqual(await tiles(), ['0', '0,00 Dhs', '1', '0']);
  assert.deepEqual(await summary(), ['0', '0', '0']);
  assert.equal(await page.textContent('.dash-no-moves'), 'Aucun mouvement enregistré.');
  assert.deepEqual(await texts('.dash-all-good p'), [
    'Aucun produit sous le seuil',
    'Tous vos stocks sont au niveau requis.',
  ]);
  assert.equal(await page.getAttribute('.dash-add', 'href'), '#/inventory?new=1');

  await openAlerts();
  assert.deepEqual(await texts('.alert-healthy h2, .alert-healthy p'), [
    'Tous les stocks sont sains',
    "Aucun produit n'est en dessous de son seuil de réapprovisionnement.",
  ]);
  assert.deepEqual(await texts('.alert-out-pill, .alert-low-pill'), ['0 rupture', '0 bas stock']);
  assert.deepEqual(page.errors, []);
});

test('products at, below and above their thresholds, and a stock-out made in the inventory', async () => {
  const atlas = (await execute(page, 'INSERT INTO suppliers (name) VALUES ($1)', ['Atlas Distribution'])).lastInsertId;
  const product = async (name, sku, quantity, reorder, price) =>
    (
      await execute(
        page,
        'INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, supplier_id) VALUES ($1, $2, $3, $4, $5, $6)',
        [name, sku, quantity, reorder, price, atlas],
      )
    ).lastInsertId;
  const farine = await product('Farine', 'FA-1', 10, 10, 5); // at its threshold
  const huile = await product('Huile', 'HU-1', 2, 5, 20); // below
  const sucre = await product('Sucre', 'SU-1', 30, 5, 8); // above
  const the = await product('Thé', 'TH-1', 3, 2, 12); // above, until 10 go out of its 3
  const move = (item, change, date) =>
    execute(
      page,
      'INSERT INTO stock_movements (item_id, quantity_change, movement_type, date) VALUES ($1, $2, $3, $4)',
      [item, change, 'restock', date],
    );
  await move(the, 3, '2025-01-03');
  await move(farine, 10, '2025-01-05');
  await move(huile, 2, '2025-01-05');
  await move(sucre, 30, '2025-01-04');

  await open('#/inventory');
  const row = page.locator('tbody tr', { has: page.locator('.inv-name', { hasText: 'Thé' }) });
  await row.locator('button[title="Sortie de stock"]').click();
  await page.fill('input[name="movement-qty"]', '10');
  await page.click('.inv-panel button[type="submit"]');
  await page.waitForSelector('.inv-panel', { state: 'detached' });

  await openDashboard();
  // 10 × 5 + 2 × 20 + 30 × 8 + 0 × 12; Inconnue and Atlas; Farine, Huile and Thé are low.
  assert.deepEqual(await tiles(), ['4', '330,00 Dhs', '2', '3']);
  assert.deepEqual(await summary(), ['42', '3', '5']);
  assert.deepEqual(await texts('.dash-move'), [
    `ThéSale · ${todayUtc()}-10`,
    'FarineRestock · 2025-01-05+10',
    'HuileRestock · 2025-01-05+2',
    'SucreRestock · 2025-01-04+30',
  ]);
  assert.deepEqual(await page.$$eval('.dash-move', (els) => els.map((e) => e.dataset.direction)), [
    'out',
    'in',
    'in',
    'in',
  ]);
  assert.deepEqual(await texts('.dash-low-item'), [
    'Farine10 / seuil 10Atlas Distribution',
    'Huile2 / seuil 5Atlas Distribution',
    'Thé0 / seuil 2Atlas Distribution',
  ]);
  assert.equal(plain(await page.textContent('.dash-out')), '1 produit en rupture de stock');
  assert.equal(await page.$('.dash-all-good'), null);
  // The tiles lead to the screens behind them.
  assert.deepEqual(await page.$$eval('.dash-tiles a', (as) => as.map((a) => a.getAttribute('href'))), [
    '#/inventory',
    '#/inventory',
    '#/suppliers',
    '#/alerts',
  ]);
  assert.deepEqual(page.errors, []);
});

test('the alerts: the smallest stock first, borders by status, pills and last movements', async () => {
  await openAlerts();
  await page.waitForSelector('.alert-last');
  assert.deepEqual(await texts('.alert-name'), ['Thé', 'Huile', 'Farine']);
  const cards = await page.$$eval('.alert-card', (els) =>
    els.map((e) => {
      const style = getComputedStyle(e);
      return [e.dataset.status, style.borderLeftWidth, style.borderLeftColor];
    }),
  );
  assert.deepEqual(cards, [
    ['out', '4px', 'rgb(220, 38, 38)'],
    ['low', '4px', 'rgb(245, 158, 11)'],
    ['low', '4px', 'rgb(245, 158, 11)'],
  ]);
  assert.deepEqual(await texts('.alert-out-pill, .alert-low-pill'), ['1 rupture', '2 bas stock']);
  assert.deepEqual(await texts('.alert-sub'), [
    'TH-1 · Fournisseur : Atlas Distribution',
    'HU-1 · Fournisseur : Atlas Distribution',
    'FA-1 · Fournisseur : Atlas Distribution',
  ]);
  assert.deepEqual(await texts('.alert-missing'), ['2', '3', '0']);
  await page.waitForFunction(() => document.querySelectorAll('.alert-last').length === 3);
  assert.deepEqual(await texts('.alert-last'), [
    `Dernier mouvement : sale de 10 le ${todayUtc()}`,
    'Dernier mouvement : restock de 2 le 2025-01-05',
    'Dernier mouvement : restock de 10 le 2025-01-05',
  ]);
  assert.deepEqual(page.errors, []);
});

test('the restock button opens the inventory restock panel of its product', async () => {
  const huile = page.locator('.alert-card', { has: page.locator('.alert-name', { hasText: 'Huile' }) });
  await huile.locator('.alert-restock').click();
  await page.waitForSelector('.inv-panel');
  assert.match(page.url(), /#\/inventory\?restock=\d+$/);
  assert.equal(await page.textContent('.inv-panel h2'), 'Réapprovisionner — Huile');
  assert.equal(await page.inputValue('input[name="movement-qty"]'), '1');
});

test('screenshots in French and in Arabic, right to left', async () => {
  await openDashboard();
  await clearToasts(page);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, 'dashboard-fr.png'), fullPage: true });
  await openAlerts();
  await page.waitForFunction(() => document.querySelectorAll('.alert-last').length === 3);
  await page.screenshot({ path: path.join(shots, 'alerts-fr.png'), fullPage: true });

  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.textContent('[data-screen="alerts"] h1'), 'تنبيهات المخزون');
  assert.equal(plain(await page.textContent('.alert-last')), `آخر حركة: sale بمقدار 10 بتاريخ ${todayUtc()}`);
  assert.equal(await page.$eval('main', (m) => m.scrollWidth <= m.clientWidth), true, 'nothing sticks out sideways');
  await page.screenshot({ path: path.join(shots, 'alerts-ar.png'), fullPage: true });
  await openDashboard();
  assert.equal(await page.textContent('[data-screen="dashboard"] h1'), 'لوحة القيادة');
  assert.equal(plain(await page.textContent('.dash-out')), 'منتج واحد نفد من المخزون');
  // Signs and dates keep their order inside Arabic text: the minus stands left of the figure.
  const [minus, one] = await page.$eval('.dash-move[data-direction="out"] .dash-move-change', (el) => {
    const node = el.firstChild;
    const x = (i) => {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      return range.getBoundingClientRect().x;
    };
    return [x(node.data.indexOf('-')), x(node.data.indexOf('1'))];
  });
  assert.ok(minus < one, 'the minus sign leads the figure');
  assert.equal(await page.$eval('main', (m) => m.scrollWidth <= m.clientWidth), true, 'nothing sticks out sideways');
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, 'dashboard-ar.png'), fullPage: true });
  await page.selectOption('header select.lang-select', 'fr');
  assert.deepEqual(page.errors, []);
});

test('a list that cannot be read is reported once by a toast, never shown as healthy stock', async () => {
  await clearToasts(page);
  // The products' table out of reach for the visit, then put back.
  await execute(page, 'ALTER TABLE inventory_items RENAME TO inventory_items_away');
  try {
    await open('#/');
    await waitForToast(page, 'Impossible de lire les stocks.');
    await page.waitForFunction(() => !document.querySelector('[data-screen="dashboard"] .spinner'));
    assert.equal(await page.$('.dash-all-good'), null);
    assert.deepEqual(await tiles(), ['0', '0,00 Dhs', '2', '0']);
    await clearToasts(page);
    await open('#/alerts');
    await waitForToast(page, 'Impossible de lire les stocks.');
    await page.waitForFunction(() => !document.querySelector('[data-screen="alerts"] .spinner'));
    assert.equal(await page.$('.alert-healthy'), null);
    assert.equal(await page.$('.alert-card'), null);
    assert.deepEqual(
      (await takeAllToasts(page)).filter((t) => t === 'Impossible de lire les stocks.'),
      [],
    );
    assert.ok(page.logs.some((line) => line.startsWith('[VORN] load failed')));
  } finally {
    await execute(page, 'ALTER TABLE inventory_items_away RENAME TO inventory_items');
  }
  await openDashboard();
  assert.deepEqual(await tiles(), ['4', '330,00 Dhs', '2', '3']);
  assert.deepEqual(page.errors, []);
});
