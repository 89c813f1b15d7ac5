// The phone consultation page through the real host: the desktop page seeds a
// small shop with plain SQL, `monitor_save` starts the consultation server on
// a free port with a PIN, and a phone-sized Chromium context (390 × 844,
// touch) opens the page from that server. The PIN gate, the session that
// stays unlocked across a reload, Arabic after a reload, the drawer's lists,
// a client, its invoice and back, the reports item, and the retries once the
// server has stopped. Screenshots of each view in French and Arabic go to
// <repo>/build/screenshots/consultation-*.png.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { execute, loggedInPage, shots } from '../lib/shop.js';

const PIN = '2468';
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

let bridge;
let browser;
let desk;
let port;
let origin;

/** A TCP port that nothing listens on right now. */
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port: p } = s.address();
      s.close(() => resolve(p));
    });
  });
}

async function monitorSave(args) {
  const { envelope } = await bridge.ipc('monitor_save', args);
  assert.equal(envelope?.ok, true, JSON.stringify(envelope));
  return envelope.value;
}

/** GET on the consultation server from Node: {status, body}. */
function get(p) {
  return new Promise((resolve, reject) => {
    http
      .get({ host: '127.0.0.1', port, path: p }, (res) => {
        let body = '';
        res.setEncoding('utf8');
        res.on('data', (d) => (body += d));
        res.on('end', () => resolve({ status: res.statusCode, body }));
      })
      .on('error', reject);
  });
}

async function seed() {
  const line = (description, quantity, unit_price) => ({
    description,
    quantity,
    unit_price,
    amount: quantity * unit_price,
  });
  await execute(
    desk,
    `INSERT INTO suppliers (id, name, contact_person, phone) VALUES (11, 'Atlas Distribution', 'Karim', '0522 11 22 33')`,
  );
  await execute(
    desk,
    `INSERT INTO inventory_items (id, name, sku, quantity, reorder_level, unit_price, supplier_id, purchase_price)
     VALUES (1, 'Thé vert', 'TV-01', 40, 10, 25, 11, 15),
            (2, 'Huile d''olive', 'HO-02', 3, 5, 80, 11, 50),
            (3, 'Sucre', 'SU-03', 0, 20, 10, 11, 7)`,
  );
  await execute(desk, `INSERT INTO stock_alerts (item_id, message, status) VALUES (3, 'Sucre en rupture', 'open')`);
  await execute(
    desk,
    `INSERT INTO clients (id, name, phone, email, address, total_amount, paid_amount, payment_method, added_date)
     VALUES (1, 'Épicerie Amal', '0661 00 00 01', 'amal@example.ma', '12 rue des Orangers, Fès', 1000, 1000, 'espèce', '2025-01-15'),
            (2, 'Café Nour', '0661 00 00 02', NULL, NULL, 400, 100, 'virement bancaire', '2025-02-01')`,
  );
  await execute(desk, `INSERT INTO client_extra (client_id, ice, if_tax) VALUES (1, '001234567000089', 'IF-778')`);
  await execute(
    desk,
    `INSERT INTO cheques (id, client_id, cheque_number, amount, date, status) VALUES (1, 1, 'CH-5501', 300, '2025-03-01', 'en attente')`,
  );
  await execute(
    desk,
    `INSERT INTO cheque_payments (cheque_id, amount, date, method) VALUES (1, 100, '2025-03-05', 'espèce')`,
  );
  await execute(
    desk,
    `INSERT INTO client_payments (client_id, amount, date, method) VALUES (1, 700, '2025-02-20', 'cash')`,
  );
  await execute(
    desk,
    `INSERT INTO invoices (id, invoice_number, client_id, issue_date, due_date, status, line_items, total_amount)
     VALUES (1, 'FA-2025-001', 1, '2025-02-10', '2025-03-10', 'paid', $1, 0),
            (2, 'FA-2025-002', 2, '2025-03-02', '2025-04-02', 'pending', $2, 480)`,
    [JSON.stringify([line('Thé vert', 10, 25), line('Huile d’olive', 5, 80)]), JSON.stringify([line('Sucre', 40, 10)])],
  );
  await execute(
    desk,
    `INSERT INTO invoice_remise (invoice_id, remise_type, remise_value, remise_amount) VALUES (1, 'percent', 10, 65)`,
  );
  await execute(desk, `INSERT INTO invoice_note (invoice_id, notes) VALUES (1, 'Livraison le matin')`);
  await execute(
    desk,
    `INSERT INTO quotes (id, quote_number, client_id, issue_date, valid_until, status, line_items, total_amount)
     VALUES (1, 'DEV-2025-001', 1, '2025-01-20', '2025-02-20', 'accepted', $1, 250)`,
    [JSON.stringify([line('Thé vert', 10, 25)])],
  );
  await execute(
    desk,
    `INSERT INTO delivery_notes (id, delivery_number, client_id, issue_date, status, line_items, total_amount)
     VALUES (1, 'BL-2025-001', 1, '2025-02-09', 'invoiced', $1, 650)`,
    [JSON.stringify([line('Thé vert', 10, 25), line('Huile d’olive', 5, 80)])],
  );
  await execute(
    desk,
    `INSERT INTO business_info (name, address, phone, email, tax_id, patente, rc)
     VALUES ('Tavrune Fès', 'Bd Mohammed V, Fès', '0535 00 00 00', 'contact@tavrune.ma', '4455', 'P-12', 'RC-99')`,
  );
  await execute(desk, `INSERT INTO business_tva (tva_rate) VALUES (20)`);
}

/** A phone: a new browser context (so a new session storage) on the consultation page. */
async function phone(options = {}) {
  const context = await browser.newContext({ ...PHONE, locale: 'fr-FR', ...options });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  return page;
}

async function unlock(page, pin) {
  await page.fill('#gatePin', pin);
  await page.press('#gatePin', 'Enter');
}

/** Back out of detail views (which hide the menu) until the menu button shows. */
async function backToMenu(page) {
  while (await page.isVisible('#backBtn')) {
    await page.tap('#backBtn');
    await page.waitForTimeout(100);
  }
}

const dashboardShown = (page) => page.waitForSelector('#kpis .stat', { state: 'visible' });

async function shot(page, name, fullPage = true) {
  await page.screenshot({ path: path.join(shots, `consultation-${name}.png`), fullPage });
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  desk = await loggedInPage(browser, bridge);
  await seed();
  port = await freePort();
  origin = `http://127.0.0.1:${port}`;
  const status = await monitorSave({ enabled: true, port, pin: PIN });
  assert.equal(status.running, true);
  assert.equal(status.pin_set, true);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

test('the page is one self-contained document, and the data stays behind the PIN', async () => {
  const root = await get('/');
  assert.equal(root.status, 200);
  assert.match(root.body, /<title>Tavrune Manager — Consultation<\/title>/);
  assert.doesNotMatch(root.body, /<script[^>]+src=|<link[^>]+href=|<img/);
  assert.equal((await get('/api/overview?pin=')).status, 401);
  assert.equal((await get(`/api/overview?pin=${PIN}`)).status, 200);
});

test('a wrong then the right PIN; a reload stays unlocked; a new phone session asks again', async () => {
  const page = await phone();
  await page.goto(origin);
  await page.waitForSelector('#gate', { state: 'visible' });
  await shot(page, 'gate-fr');
  await unlock(page, '1111');
  await page.waitForSelector('#gateErr', { state: 'visible' });
  assert.equal(await page.textContent('#gateErr'), 'Code incorrect. Réessayez.');
  assert.equal(await page.inputValue('#gatePin'), '1111');
  await page.fill('#gatePin', PIN);
  await page.tap('#gateBtn');
  await dashboardShown(page);
  assert.equal(await page.isVisible('#gate'), false);
  await page.reload();
  await dashboardShown(page);
  assert.equal(await page.isVisible('#gate'), false);
  assert.match(await page.textContent('#kpis'), /3.*\u2066/s);
  await shot(page, 'dashboard-fr');

  const other = await phone();
  await other.goto(origin);
  await other.waitForSelector('#gate', { state: 'visible' });
  assert.deepEqual([...page.errors, ...other.errors], []);
  await other.context().close();
  await page.context().close();
});

test('opening the page again and again is no wrong PIN: the right one still opens the overview', async () => {
  const page = await phone();
  // Each start asks the overview with the empty PIN of a session not yet unlocked.
  await page.goto(origin);
  await page.waitForSelector('#gate', { state: 'visible' });
  for (let i = 1; i < 8; i += 1) {
    await page.reload();
    await page.waitForSelector('#gate', { state: 'visible' });
  }
  await unlock(page, PIN);
  await dashboardShown(page);
  assert.equal(await page.isVisible('#gate'), false);
  assert.equal(await page.isVisible('#gateErr'), false);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a PIN changed on the desktop locks nobody out: six reloads, then the new PIN opens the overview', async () => {
  const page = await phone();
  await page.goto(origin);
  await unlock(page, PIN);
  await dashboardShown(page);
  const changed = '1357';
  await monitorSave({ enabled: true, port, pin: changed });
  const sentOld = [];
  page.on('request', (r) => {
    if (new URL(r.url()).searchParams.get('pin') === PIN) sentOld.push(r.url());
  });
  for (let i = 0; i < 6; i += 1) {
    await page.reload();
    await page.waitForSelector('#gate', { state: 'visible' });
  }
  // The tab forgot the refused PIN at the first start: it was sent once.
  assert.equal(sentOld.length, 1, sentOld.join());
  await unlock(page, changed);
  await page.waitForSelector('#kpis .stat', { state: 'visible', timeout: 3000 });
  assert.equal(await page.isVisible('#gateErr'), false);
  assert.deepEqual(page.errors, []);
  await page.context().close();
  await monitorSave({ enabled: true, port, pin: PIN });
});

test('the drawer leads to every list, a client, its invoice and back; reports are unavailable', async () => {
  const page = await phone();
  await page.goto(origin);
  await unlock(page, PIN);
  await dashboardShown(page);
  assert.match(await page.textContent('#lowTitle'), /Bas stock · 2/);

  const openDrawerItem = async (key) => {
    await backToMenu(page);
    await page.tap('#menuBtn');
    await page.waitForSelector('#drawer.open');
    await page.tap(`#drawer [data-nav="${key}"]`);
    await page.waitForSelector('#drawer:not(.open)');
  };
  const listed = async () => {
    await page.waitForSelector('#listBody .row, #listBody .empty');
    return page.$$eval('#listBody .row .row-main', (els) => els.map((e) => e.textContent));
  };
  const expected = {
    products: ['Sucre', "Huile d'olive", 'Thé vert'],
    clients: ['Café Nour', 'Épicerie Amal'],
    cheques: ['N° CH-5501'],
    suppliers: null,
    alerts: ['Sucre en rupture'],
    bl: ['BL-2025-001'],
    invoices: ['FA-2025-002', 'FA-2025-001'],
    devis: ['DEV-2025-001'],
  };
  for (const [key, rows] of Object.entries(expected)) {
    await openDrawerItem(key);
    const got = await listed();
    if (rows) assert.deepEqual(got, rows, key);
    else assert.ok(got.includes('Atlas Distribution'), got.join());
    if (key === 'products') await shot(page, 'list-fr');
  }

  // Search keeps the count.
  await openDrawerItem('invoices');
  await listed();
  const count = await page.textContent('#listCount');
  await page.fill('#listSearch', '002');
  assert.equal(await page.locator('#listBody .row:visible').count(), 1);
  assert.equal(await page.textContent('#listCount'), count);

  await openDrawerItem('clients');
  await listed();
  await page.tap('#listBody .row:has-text("Épicerie Amal")');
  await page.waitForSelector('#view-client .detail-head');
  assert.equal(await page.textContent('#topTitle'), 'Épicerie Amal');
  const client = await page.textContent('#view-client');
  assert.ok(client.includes('\u2066200,00 Dhs\u2069 dû'), client);
  assert.ok(client.includes('001234567000089'));
  await shot(page, 'client-fr');
  await page.tap('#view-client .row.tappable:has-text("FA-2025-001")');
  await page.waitForSelector('#view-doc .lines-card');
  assert.equal(await page.textContent('#topTitle'), 'FA-2025-001');
  const doc = await page.textContent('#view-doc');
  for (const part of [
    'Remise (10%)',
    '585,00 Dhs',
    '117,00 Dhs',
    '702,00 Dhs',
    'Livraison le matin',
    'ICE : 001234567000089',
  ])
    assert.ok(doc.includes(part), `${part} in ${doc}`);
  await shot(page, 'document-fr');
  await page.tap('#backBtn');
  await page.waitForSelector('#view-client .detail-head');
  assert.equal(await page.textContent('#topTitle'), 'Épicerie Amal');
  await page.tap('#backBtn');
  await page.waitForSelector('#view-list', { state: 'visible' });

  await openDrawerItem('products');
  await listed();
  await page.tap('#listBody .row:has-text("Huile")');
  await page.waitForSelector('#view-item .detail-head');
  assert.match(await page.textContent('#view-item'), /Atlas Distribution/);
  await shot(page, 'product-fr');

  await openDrawerItem('cheques');
  await listed();
  await page.tap('#listBody .row.tappable');
  await page.waitForSelector('#view-item .pay-sum');
  assert.match(await page.textContent('#topTitle'), /Chèque N° CH-5501/);
  await shot(page, 'cheque-fr');

  await openDrawerItem('reports');
  await page.waitForSelector('#listBody .empty');
  assert.equal(await page.isVisible('#listSearchBox'), false);
  assert.match(await page.textContent('#listBody'), /Indisponible/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Arabic turns the page right to left and survives a reload', async () => {
  const page = await phone();
  await page.goto(origin);
  await unlock(page, PIN);
  await dashboardShown(page);
  await page.tap('#langBtn');
  await page.tap('#langMenu .lang-item:has-text("العربية")');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  await page.reload();
  await dashboardShown(page);
  assert.equal(await page.evaluate(() => document.documentElement.dir), 'rtl');
  assert.equal(await page.textContent('#langShort'), 'ع');
  assert.equal(await page.textContent('#dashTitle'), 'لوحة القيادة');
  await shot(page, 'dashboard-ar');

  await page.evaluate(() => window.scrollTo(0, 0));
  await page.tap('#menuBtn');
  await page.waitForSelector('#drawer.open');
  await page.waitForTimeout(300);
  await shot(page, 'drawer-ar', false);
  await page.tap(`#drawer [data-nav="products"]`);
  await page.waitForSelector('#listBody .row');
  await shot(page, 'list-ar');
  await page.tap('#listBody .row:has-text("Huile")');
  await page.waitForSelector('#view-item .detail-head');
  await shot(page, 'product-ar');

  await backToMenu(page);
  await page.tap('#menuBtn');
  await page.tap(`#drawer [data-nav="clients"]`);
  await page.waitForSelector('#listBody .row');
  await page.tap('#listBody .row:has-text("Épicerie Amal")');
  await page.waitForSelector('#view-client .detail-head');
  await shot(page, 'client-ar');
  await page.tap('#view-client .row.tappable:has-text("FA-2025-001")');
  await page.waitForSelector('#view-doc .lines-card');
  await shot(page, 'document-ar');

  await page.goto(origin);
  await dashboardShown(page);
  await page.tap('#menuBtn');
  await page.tap(`#drawer [data-nav="cheques"]`);
  await page.waitForSelector('#listBody .row');
  await page.tap('#listBody .row.tappable');
  await page.waitForSelector('#view-item .pay-sum');
  await shot(page, 'cheque-ar');

  const fresh = await phone();
  await fresh.goto(origin);
  await fresh.waitForSelector('#gate', { state: 'visible' });
  assert.equal(await fresh.evaluate(() => document.documentElement.dir), 'ltr');
  const ar = await phone({ locale: 'ar-MA' });
  await ar.goto(origin);
  await ar.waitForSelector('#gate', { state: 'visible' });
  assert.equal(await ar.evaluate(() => document.documentElement.dir), 'rtl');
  await shot(ar, 'gate-ar');
  assert.deepEqual([...page.errors, ...fresh.errors, ...ar.errors], []);
  await fresh.context().close();
  await ar.context().close();
  await page.context().close();
});

test('with the server stopped the page counts its tries, then offers a retry', { timeout: 120_000 }, async () => {
  const html = (await get('/')).body;
  const status = await monitorSave({ enabled: false, port, pin: '', keep_pin: true });
  assert.equal(status.running, false);
  const page = await phone();
  // The page itself comes from the tab's copy; every data request meets the stopped server.
  await page.route(`${origin}/`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }),
  );
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => /\(2\/12\)/.test(document.getElementById('bootMsg').textContent));
  await shot(page, 'retrying-fr');
  await page.waitForSelector('#boot button', { timeout: 60_000 });
  assert.match(await page.textContent('#boot'), /Serveur indisponible/);
  await shot(page, 'down-fr');
  await page.tap('#boot button');
  await page.waitForFunction(() => /\(1\/12\)/.test(document.getElementById('bootMsg')?.textContent ?? ''));
  await page.context().close();
  const again = await monitorSave({ enabled: true, port, pin: '', keep_pin: true });
  assert.equal(again.pin_set, true);
});
