// Reports on a large shop, run by hand (never by scripts/test):
//   node bench/reports/run.mjs        (from the repository root, after scripts/build)
// A first start of the bridge creates the shop file; with the bridge stopped
// the file is filled with plain SQL (20,000 products, 100,000 counted sale
// lines over 36 months in notes and invoices of every status, 20,000
// movements); the bridge starts again and Chromium, with reduced motion,
// opens /reports five times, timed from the click on its sidebar entry to
// its figures (the stock tiles, the earnings over both lists of documents
// with the all-time figure at its final value, the five best products) on
// screen, then to the last product row. The model alone
// is then timed in Node on the same rows. Prints the medians.
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

import { repoRoot, startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';

const uiRoot = path.join(repoRoot, 'ui');
const require = createRequire(path.join(uiRoot, 'package.json'));
const Database = require('better-sqlite3');
const { createServer } = await import(require.resolve('vite'));

const PRODUCTS = 20_000;
const SUPPLIERS = 20;
const LINES_PER_DOCUMENT = 10;
const COUNTED_DOCUMENTS = 10_000; // × 10 lines = 100,000 counted lines
const MOVEMENTS = 20_000;
const RUNS = 5;
const defaults = JSON.parse(readFileSync(path.join(repoRoot, 'config', 'default-credentials.json'), 'utf8'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** A date in the 36 months ending with this one. */
function dateOf(i) {
  const now = new Date();
  const d = new Date(now.getFullYear(), now.getMonth() - (i % 36), 1 + (i % 28));
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

function lines(i) {
  return JSON.stringify(
    Array.from({ length: LINES_PER_DOCUMENT }, (_, k) => {
      const article_id = ((i * LINES_PER_DOCUMENT + k) % (PRODUCTS + 50)) + 1; // some products are gone
      const line = { description: '', quantity: 1 + (k % 3), unit_price: 20 + (k % 7), amount: 0, article_id };
      // One line in ten has no purchase price key, one in twenty a price of 0.
      if (k % 10 !== 0) line.article_purchase_price = k % 20 === 5 ? 0 : 12 + (k % 5);
      return line;
    }),
  );
}

const SUPPLIER_BASE = 100;

function fill(file) {
  const db = new Database(file);
  db.exec('BEGIN');
  // Ids past the built-in counterparties that every start makes.
  const supplier = db.prepare('INSERT INTO suppliers (id, name) VALUES (?, ?)');
  for (let s = 1; s <= SUPPLIERS; s++) supplier.run(SUPPLIER_BASE + s, `Fournisseur ${s}`);
  const product = db.prepare(
    `INSERT INTO inventory_items (id, name, sku, quantity, reorder_level, unit_price, supplier_id, purchase_price)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  for (let p = 1; p <= PRODUCTS; p++) {
    product.run(
      p,
      `Produit ${p}`,
      `SKU-${p}`,
      p % 50,
      10,
      20 + (p % 30),
      SUPPLIER_BASE + (p % SUPPLIERS) + 1,
      p % 7 ? 12 : null,
    );
  }
  const note = db.prepare(
    'INSERT INTO delivery_notes (id, delivery_number, status, issue_date, line_items) VALUES (?, ?, ?, ?, ?)',
  );
  const invoice = db.prepare(
    'INSERT INTO invoices (invoice_number, status, issue_date, line_items, delivery_note_id) VALUES (?, ?, ?, ?, ?)',
  );
  const noteStatuses = ['delivered', 'invoiced'];
  const invoiceStatuses = ['draft', 'pending', 'paid', 'overdue'];
  let noteId = 0;
  // 6,000 counted notes, 4,000 invoices made from scratch: the counted lines.
  for (let i = 0; i < COUNTED_DOCUMENTS; i++) {
    if (i < 6000) {
      noteId++;
      note.run(noteId, `BL-${noteId}`, noteStatuses[i % 2], dateOf(i), lines(i));
      // An invoice made from every invoiced note: read, not counted.
      if (i % 2 === 1) invoice.run(`FA-N${noteId}`, invoiceStatuses[i % 4], dateOf(i), lines(i), noteId);
    } else {
      invoice.run(`FA-${i}`, invoiceStatuses[i % 4], dateOf(i), lines(i), null);
    }
  }
  // Draft notes: read, not counted.
  for (let i = 0; i < 1000; i++) {
    noteId++;
    note.run(noteId, `BL-${noteId}`, 'draft', dateOf(i), lines(i));
  }
  const movement = db.prepare(
    'INSERT INTO stock_movements (item_id, quantity_change, movement_type, date) VALUES (?, ?, ?, ?)',
  );
  for (let m = 0; m < MOVEMENTS; m++) {
    movement.run((m % PRODUCTS) + 1, m % 3 ? -(1 + (m % 4)) : 5 + (m % 10), m % 3 ? 'sale' : 'restock', dateOf(m));
  }
  db.exec('COMMIT');
  const lists = {
    products: db.prepare('SELECT * FROM inventory_items ORDER BY id').all(),
    suppliers: db.prepare('SELECT * FROM suppliers ORDER BY id').all(),
    movements: db.prepare('SELECT * FROM stock_movements ORDER BY id').all(),
    notes: db.prepare('SELECT * FROM delivery_notes ORDER BY id').all(),
    invoices: db.prepare('SELECT * FROM invoices ORDER BY id').all(),
  };
  db.close();
  return lists;
}

async function login(page, bridge) {
  await page.goto(bridge.url);
  await page.fill('input[name="username"]', defaults.username);
  await page.fill('input[name="password"]', defaults.password);
  await page.press('input[name="password"]', 'Enter');
  await page.waitForSelector('aside nav');
}

const root = await mkdtemp(path.join(os.tmpdir(), 'tavrune-bench-reports-'));
const browser = await launchBrowser();
let vite;
try {
  // First start: the shop file and its schema.
  let bridge = await startBridge({ root });
  let context = await browser.newContext();
  await login(await context.newPage(), bridge);
  await context.close();
  await bridge.stop();

  const lists = fill(path.join(root, 'data', 'com.tavrunemanager.stock', 'ormatis.db'));

  // The model and its formatting, loaded as the page has them: the screen
  // counts as drawn once its all-time figure shows the total over both lists
  // of documents, so the invoices, read last, are in.
  vite = await createServer({
    root: uiRoot,
    logLevel: 'error',
    server: { middlewareMode: true },
    appType: 'custom',
  });
  const { reportModel } = await vite.ssrLoadModule('/screens/reports/reportModel.ts');
  const { formatPlainAmount } = await vite.ssrLoadModule('/screens/reports/reportFormat.ts');
  const total = formatPlainAmount(reportModel(lists, new Date()).earnings.total.value);

  bridge = await startBridge({ root });
  context = await browser.newContext({ viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' });
  const page = await context.newPage();
  await login(page, bridge);
  const figures = [];
  const screen = [];
  for (let run = 0; run < RUNS; run++) {
    await page.click('header a[href="#/help"]');
    await page.waitForSelector('[data-screen="help"]');
    const start = performance.now();
    await page.click('aside a[href="#/reports"]');
    // The figures: the stock tiles, the all-time earnings at their final
    // value (the invoices, read last, are in) and the five best products.
    await page.waitForFunction(
      ([total]) =>
        document.querySelectorAll('.rc-top-product').length === 5 &&
        document.querySelector('.rc-kpi-total .rc-count')?.textContent === total &&
        [...document.querySelectorAll('.rc-stock .rc-tile-figure')].every((f) => f.textContent !== '—'),
      [total],
      { polling: 'raf', timeout: 60_000 },
    );
    figures.push(performance.now() - start);
    // Then every product row.
    await page.waitForFunction(
      (count) => document.querySelectorAll('[data-screen="reports"] .rc-product-table tr[data-item]').length === count,
      PRODUCTS,
      { polling: 'raf', timeout: 60_000 },
    );
    screen.push(performance.now() - start);
  }
  await context.close();
  await bridge.stop();

  // One invoice more whose stored lines are 30 MB (five million empty
  // objects, as a backup file may bring them): the screen leaves it out
  // unread. Its figures are timed once, with the bridge's peak memory.
  const db = new Database(path.join(root, 'data', 'com.tavrunemanager.stock', 'ormatis.db'));
  db.exec(
    `INSERT INTO invoices (invoice_number, status, issue_date, line_items)
     SELECT 'FA-HUGE', 'paid', '2020-01-01', '[' || replace(hex(zeroblob(5000000)), '00', '{ },  ') || '{}]'`,
  );
  const stored = db.prepare("SELECT length(line_items) AS n FROM invoices WHERE invoice_number = 'FA-HUGE'").get().n;
  db.close();
  bridge = await startBridge({ root });
  const peak = () => Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${bridge.process.pid}/status`, 'utf8'))[1]) / 1024;
  context = await browser.newContext({ viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' });
  const huge = await context.newPage();
  await login(huge, bridge);
  await huge.click('header a[href="#/help"]');
  await huge.waitForSelector('[data-screen="help"]');
  const before = peak();
  const start = performance.now();
  await huge.click('aside a[href="#/reports"]');
  await huge.waitForFunction(
    ([total]) =>
      document.querySelector('.rc-kpi-total .rc-count')?.textContent === total &&
      document.querySelector('.rc-left-out') !== null,
    [total],
    { polling: 'raf', timeout: 120_000 },
  );
  const hugeFigures = performance.now() - start;
  const after = peak();
  await context.close();
  await bridge.stop();

  // The model alone, on the same rows.
  const model = [];
  for (let run = 0; run < RUNS; run++) {
    const start = performance.now();
    reportModel(lists, new Date());
    model.push(performance.now() - start);
  }

  console.log(`machine: ${os.cpus()[0]?.model} × ${os.cpus().length}, node ${process.version}`);
  const line = (xs) => `median ${median(xs).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(', ')})`;
  console.log(`figures /reports to its figures: ${line(figures)}`);
  console.log(`screen  /reports to its ${PRODUCTS} product rows: ${line(screen)}`);
  console.log(
    `huge    with a ${(stored / 1e6).toFixed(0)} MB invoice left out: figures in ${hugeFigures.toFixed(0)} ms, ` +
      `bridge peak memory ${before.toFixed(0)} MiB before the screen, ${after.toFixed(0)} MiB after`,
  );
  console.log(
    `model   reportModel over ${COUNTED_DOCUMENTS * LINES_PER_DOCUMENT} counted lines: median ${median(model).toFixed(1)} ms (${model.map((x) => x.toFixed(1)).join(', ')})`,
  );
} finally {
  await vite?.close();
  await browser.close();
  await rm(root, { recursive: true, force: true });
}
