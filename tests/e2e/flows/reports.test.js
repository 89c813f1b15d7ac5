// The Reports screen through the real host, on a shop seeded with plain SQL:
// the clock pinned to 31 March 2025 at noon in Casablanca and reduced motion,
// so every figure shows at once. Stock tiles, the four earnings figures and
// their chips, the missing-cost notice and its close, the month table, the
// best products, the chart's axis and a sparkline; then the same screen in
// Arabic; last, the host's reading of the lines' fields against the page's
// parser on odd and damaged texts. Screenshots in French and Arabic go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { loggedInPage } from '../lib/shop.js';

const shots = path.join(repoRoot, 'build', 'screenshots');
const LINE_TEXTS = path.join(repoRoot, 'tests', 'fixtures', 'line-texts.json');
const DB = 'sqlite:ormatis.db';

let bridge;
let browser;
let page;

const execute = (query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.execute(db, q, v), [DB, query, values]);

/** A line of `quantity` × `price` bought at `cost`; without `cost` the line has no purchase price key. */
const line = (article_id, quantity, price, cost) =>
  cost === undefined
    ? { article_id, quantity, unit_price: price }
    : { article_id, quantity, unit_price: price, article_purchase_price: cost };

async function seed() {
  await execute(`INSERT INTO suppliers (id, name) VALUES (11, 'Atlas Distribution'), (12, 'Souss Import')`);
  await execute(
    `INSERT INTO inventory_items (id, name, sku, quantity, reorder_level, unit_price, supplier_id, purchase_price)
     VALUES (1, 'Thé vert', 'TV-01', 40, 10, 25, 11, 15),
            (2, 'Huile d''olive', 'HO-02', 3, 5, 80, 12, 50),
            (3, 'Sucre', 'SU-03', 100, 20, 10, 11, NULL)`,
  );
  await execute(
    `INSERT INTO stock_movements (item_id, quantity_change, movement_type, date)
     VALUES (1, 50, 'restock', '2025-02-01'), (1, -10, 'sale', '2025-03-10'),
            (2, 5, 'restock', '2025-03-02'), (2, -2, 'delivery', '2025-03-30')`,
  );
  const notes = [
    [1, 'delivered', '2025-03-31', [line(1, 10, 25, 15)]],
    [2, 'delivered', '2025-03-30', [line(1, 5, 25, 15)]],
    [3, 'draft', '2025-03-31', [line(2, 100, 80, 50)]],
    [4, 'invoiced', '2025-02-10', [line(2, 10, 80, 50)]],
    [5, 'delivered', '2025-01-05', [line(3, 20, 10), line(9, 1, 40, 0)]],
    [6, 'delivered', '2024-11-20', [line(1, 200, 25, 13)]],
  ];
  for (const [id, status, date, lines] of notes) {
    await execute(
      `INSERT INTO delivery_notes (id, delivery_number, status, issue_date, line_items) VALUES ($1, $2, $3, $4, $5)`,
      [id, `BL-2025-00${id}`, status, date, JSON.stringify(lines)],
    );
  }
  await execute(
    `INSERT INTO invoices (invoice_number, status, issue_date, line_items, delivery_note_id)
     VALUES ('FA-2025-001', 'paid', '2025-02-11', $1, 4), ('FA-2025-002', 'draft', '2025-03-31', $2, NULL)`,
    [JSON.stringify([line(2, 10, 80, 50)]), JSON.stringify([line(2, 1, 80, 50)])],
  );
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, {
    context: { viewport: { width: 1280, height: 900 }, timezoneId: 'Africa/Casablanca', reducedMotion: 'reduce' },
    prepare: (p) => p.clock.setFixedTime(new Date('2025-03-31T11:00:00Z')),
  });
  await seed();
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

/** The whole screen: the content area scrolls inside the frame, so the window is made tall enough for it. */
async function screenshot(name) {
  const height = await page.$eval('[data-screen="reports"]', (s) => s.scrollHeight + 80);
  await page.setViewportSize({ width: 1280, height });
  await page.screenshot({ path: path.join(shots, name) });
  await page.setViewportSize({ width: 1280, height: 900 });
}

/** Text without the isolates and with every kind of blank as a plain space. */
const plain = (text) =>
  text
    .replace(/[\u2066-\u2069]/g, '')
    .replace(/[\u00a0\u202f]/g, ' ')
    .trim();
const texts = (selector) => page.$$eval(selector, (els) => els.map((e) => e.textContent)).then((l) => l.map(plain));
/** Waits until `read` gives `expected` (or ten seconds pass), so that the next assertion sees the settled screen. */
async function settled(read, expected) {
  const end = Date.now() + 10_000;
  while (Date.now() < end && !isDeepStrictEqual(await read(), expected)) await page.waitForTimeout(100);
}
const titles = (selector) => page.$$eval(selector, (els) => els.map((e) => e.getAttribute('title')));

test('the stock tiles and the four earnings figures with their comparisons', async () => {
  await page.click('aside a[href="#/reports"]');
  await page.waitForSelector('[data-screen="reports"] .rc-product-table tbody tr');
  assert.equal(await page.$eval('[data-screen="reports"] h1', (h) => h.textContent), 'Rapports');

  // The units in and out need the movements, the third of the five reads,
  // which may still be on its way when the product table shows.
  await settled(() => texts('.rc-stock .rc-tile-figure'), ['2 240,00Dhs', '55', '12', '1']);
  assert.deepEqual(await texts('.rc-stock .rc-tile-figure'), ['2 240,00Dhs', '55', '12', '1']);
  // The earnings need the last of the five reads (the invoices), which may
  // still be on its way when the product table shows.
  await settled(() => texts('.rc-kpi-figure'), ['130,00Dhs', '180,00Dhs', '720,00Dhs', '3 120,00Dhs']);

  // Today 130 against 50 yesterday; March 180 against 300 in February; 2025
  // 720 against 2 400 in 2024; all time 3 120.
  assert.deepEqual(await texts('.rc-kpi-figure'), ['130,00Dhs', '180,00Dhs', '720,00Dhs', '3 120,00Dhs']);
  assert.deepEqual(await texts('.rc-kpi .rc-chip'), ['+160,0 %', '\u221240,0 %', '\u221270,0 %', 'toutes périodes']);
  assert.deepEqual(await titles('.rc-kpi .rc-chip'), ['vs hier', 'vs mois dernier', 'vs 2024', 'toutes périodes']);
  assert.deepEqual(await page.$$eval('.rc-kpi .rc-chip', (chips) => chips.map((c) => c.className.split(' ').at(-1))), [
    'rc-chip-up',
    'rc-chip-down',
    'rc-chip-down',
    'rc-chip-flat',
  ]);
  // Today's trend: nothing for five days, 50 yesterday, 130 today.
  assert.equal(
    await page.$eval('.rc-kpi .rc-spark polyline', (p) => p.getAttribute('points')),
    '0,26 13,26 27,26 40,26 53,26 67,18 80,4',
  );
  assert.deepEqual(page.errors, []);
});

test('the chart, the month table and the best products', async () => {
  assert.deepEqual(await texts('.rc-axis span'), ['2 k', '1 k', '0']);
  assert.deepEqual(await texts('.rc-months span'), ['oct.', 'nov.', 'déc.', 'janv.', 'févr.', 'mars']);
  assert.equal(await page.$$eval('.rc-plot .rc-bar-flat', (b) => b.length), 2);
  const [nov] = await titles('.rc-col[data-month="2024-11"]');
  assert.equal(plain(nov), 'novembre 2024 · 2 400,00 Dhs');

  assert.deepEqual(await page.$$eval('.rc-month-table tbody tr', (rows) => rows.map((r) => r.dataset.month)), [
    '2025-03',
    '2025-02',
    '2025-01',
    '2024-11',
  ]);
  assert.deepEqual(await texts('.rc-month-table tr[data-month="2025-03"] td'), [
    'mars 2025en cours',
    '455,00',
    '275,00',
    '39,6 %180,00',
  ]);
  // January has lines without a purchase price: the orange dot.
  assert.equal(
    await page.$$eval('.rc-month-table .rc-dot', (d) => d.map((x) => x.closest('tr').dataset.month).join()),
    '2025-01',
  );

  assert.deepEqual(await texts('.rc-top-product .rc-product-name'), ['Thé vert', "Huile d'olive", 'Sucre', '#9']);
  assert.deepEqual(
    await page.$$eval('.rc-top-product', (rows) => rows.map((r) => Boolean(r.querySelector('.rc-estimated')))),
    [false, false, true, true],
  );
  assert.deepEqual(await texts('.rc-top-product .rc-per-unit'), [
    '215 vendus · 11,86 / unité',
    '11 vendus · 30,00 / unité',
    '20 vendus · 10,00 / unité',
    '1 vendus · 40,00 / unité',
  ]);
  await screenshot('reports-fr.png');
});

test('the missing-cost notice links to the products and closes for the visit', async () => {
  const notice = await page.$eval('.rc-notice', (n) => n.textContent);
  assert.match(notice, /^2 lignes sans prix d'achat : la marge est estimée/);
  assert.equal(await page.$eval('.rc-notice a', (a) => a.getAttribute('href')), '#/inventory');
  await page.click('.rc-notice button[aria-label="Fermer"]');
  assert.equal(await page.$('.rc-notice'), null);

  // Suppliers by value, the movements card and the product table in stored order.
  assert.deepEqual(await texts('.rc-supplier strong'), ['Atlas Distribution', 'Souss Import']);
  assert.deepEqual(await page.$$eval('.rc-move', (cols) => cols.map((c) => c.dataset.month)), ['2025-02', '2025-03']);
  assert.deepEqual(await texts('.rc-product-table tbody tr td:first-child strong'), [
    'Thé vert',
    "Huile d'olive",
    'Sucre',
  ]);
});

test('in Arabic the screen is right to left, months named in Arabic, figures unchanged', async () => {
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.$eval('[data-screen="reports"] h1', (h) => h.textContent), 'التقارير');
  assert.deepEqual(await texts('.rc-kpi-figure'), ['130,00Dhs', '180,00Dhs', '720,00Dhs', '3 120,00Dhs']);
  assert.deepEqual(await titles('.rc-kpi .rc-chip'), [
    'مقارنة بالأمس',
    'مقارنة بالشهر الماضي',
    'مقارنة بـ 2024',
    'كل الفترات',
  ]);
  const months = await texts('.rc-months span');
  assert.ok(
    months.every((m) => /[\u0600-\u06ff]/.test(m)),
    months.join(),
  );
  // The notice stays closed for the visit, whatever the language.
  assert.equal(await page.$('.rc-notice'), null);
  await screenshot('reports-ar.png');
  assert.deepEqual(page.errors, []);
});

test('the host reads the fields of the lines as the page reads the whole text, odd and damaged texts included', async () => {
  // The report's fields and names past ASCII, raw or escaped; each value must
  // read as it does from the whole text, and a text the page cannot read as
  // an array comes back as none, so that the page reads it itself.
  // The same texts hold the fake shell's copy of the function to the page's parser.
  const { fields, texts: stored } = JSON.parse(readFileSync(LINE_TEXTS, 'utf8'));
  const call = `SELECT json_fields(${['$1', ...fields.map((_, k) => `$${k + 2}`)].join(', ')}) AS f`;
  for (const text of stored) {
    const [row] = await page.evaluate(
      ([db, sql, values]) => window.__SHELL__.sql.select(db, sql, values),
      [DB, call, [text, ...fields]],
    );
    let whole;
    try {
      whole = JSON.parse(text);
    } catch {
      whole = undefined;
    }
    if (!Array.isArray(whole)) {
      assert.equal(row.f, null, JSON.stringify(text));
      continue;
    }
    const expected = whole
      .filter((e) => e !== null && typeof e === 'object' && !Array.isArray(e))
      .map((e) => fields.map((f) => (Object.hasOwn(e, f) ? e[f] : null)));
    assert.ok(isDeepStrictEqual(JSON.parse(row.f), expected), `${JSON.stringify(text)} gave ${row.f}`);
  }
});

/** Opens the Reports screen anew from another screen: a new visit reads the lists again. */
async function reopenReports() {
  await page.click('aside a[href="#/inventory"]');
  await page.waitForSelector('[data-screen="inventory"]');
  await page.click('aside a[href="#/reports"]');
  await page.waitForSelector('[data-screen="reports"]');
}

test('a document far beyond any real one is left out unread and counted in words; until the sales are read the screen says so', async () => {
  await page.selectOption('header select.lang-select', 'fr');
  await page.waitForFunction(() => document.documentElement.dir === 'ltr');
  await execute('DELETE FROM invoices');
  await execute('DELETE FROM delivery_notes');
  const invoices = [
    ['FA-2025-011', '2025-03-31', [line(1, 10, 25, 15)]],
    ['FA-2025-012', '2025-03-30', [line(2, 2, 80, 50)]],
    ['FA-2025-013', '2025-02-10', [line(1, 4, 25, 15)]],
  ];
  for (const [number, date, lines] of invoices) {
    await execute(`INSERT INTO invoices (invoice_number, status, issue_date, line_items) VALUES ($1, 'paid', $2, $3)`, [
      number,
      date,
      JSON.stringify(lines),
    ]);
  }
  // Five million empty objects, 15 MB, as a backup file may bring them.
  await execute(
    `INSERT INTO invoices (invoice_number, status, issue_date, line_items)
     SELECT 'FA-2025-099', 'paid', '2025-03-31', '[' || replace(hex(zeroblob(5000000)), '00', '{},') || '{}]'`,
  );
  // A long statement ahead of the screen's reads on the page's connection
  // holds them, so that the screen is seen while it reads.
  await page.evaluate((db) => {
    window.__held = window.__SHELL__.sql.select(
      db,
      'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000000) SELECT count(*) AS n FROM c',
    );
  }, DB);
  await reopenReports();
  await page.waitForSelector('.rc-earnings [data-state="loading"]');
  assert.equal(plain(await page.textContent('.rc-earnings [data-state="loading"]')), 'Lecture en cours…');
  assert.equal(await page.$('.rc-kpi'), null);
  assert.equal(await page.$('text=Aucune vente sur cette période.'), null);
  await page.evaluate(() => window.__held);

  // Today 100, March 160, 2025 and all time 200: the three ordinary invoices.
  await page.waitForSelector('.rc-kpi-figure');
  assert.deepEqual(await texts('.rc-kpi-figure'), ['100,00Dhs', '160,00Dhs', '200,00Dhs', '200,00Dhs']);
  assert.deepEqual(await texts('.rc-left-out'), [
    '1 document laissé hors des chiffres : ses lignes dépassent de loin celles de tout document réel.',
  ]);
  assert.equal(await page.$('[data-state]'), null);
  assert.deepEqual(page.errors, []);
});

test('a list that cannot be read is said so, never shown as zeros or as no sales', async () => {
  // The movements and the invoices cannot be read: their tables are gone.
  await execute('ALTER TABLE stock_movements RENAME TO stock_movements_away');
  await execute('ALTER TABLE invoices RENAME TO invoices_away');
  try {
    await reopenReports();
    await page.waitForSelector('.rc-earnings [data-state="failed"]');
    const failed = 'Impossible de lire ces données : leurs chiffres ne sont pas affichés.';
    assert.deepEqual(await texts('.rc-earnings [data-state], .rc-stock [data-state], .rc-movements [data-state]'), [
      failed,
      failed,
      failed,
    ]);
    // The stock value and the low products come from the products, which were read.
    assert.deepEqual(await texts('.rc-stock .rc-tile-figure'), ['2 240,00Dhs', '—', '—', '1']);
    assert.equal(await page.$('.rc-kpi'), null);
    assert.equal(await page.$('text=Aucune vente sur cette période.'), null);
    assert.deepEqual(await texts('.rc-product-table tbody tr td.rc-in'), ['—', '—', '—']);
  } finally {
    await execute('ALTER TABLE stock_movements_away RENAME TO stock_movements');
    await execute('ALTER TABLE invoices_away RENAME TO invoices');
  }
});
