// Invoices at shop scale, through the real host in Chromium: 10,000 invoices
// and 2,000 clients for the list (opening it, one search keystroke), 20,000
// products for the editor's product picker (one filter keystroke). Each
// figure is the median of several runs.
//
// Run by hand from the repository root, after scripts/build:
//   node bench/invoices/run.js        (BENCH_RUNS=n for another number of runs;
//                                      BENCH_SETTLE=0 to type as soon as the rows show)
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const SETTLE = process.env.BENCH_SETTLE !== '0';
// The list draws this many rows first, the rest as they scroll near.
const FIRST_ROWS = 20;
const DB = 'sqlite:ormatis.db';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 900 } } });
  const sql = (query) => page.evaluate(([db, q]) => window.__SHELL__.sql.execute(db, q, []), [DB, query]);
  const series = (n) => `WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ${n})`;
  await sql(`${series(2000)} INSERT INTO clients (name, email) SELECT 'Client ' || i, 'c' || i || '@shop.ma' FROM s`);
  await sql(
    `${series(10000)} INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount)
     SELECT printf('FA-2026-%05d', i), 1 + i % 2000, '2026-01-01', printf('2026-%02d-15', 1 + i % 12),
            CASE i % 4 WHEN 0 THEN 'paid' WHEN 1 THEN 'draft' WHEN 2 THEN 'pending' ELSE 'overdue' END, '[]', i FROM s`,
  );
  await sql(
    `${series(20000)} INSERT INTO inventory_items (name, sku, quantity, unit_price, purchase_price)
     SELECT 'Produit ' || i, 'SKU' || i, i % 50, 10 + i % 90, 5 FROM s`,
  );

  const open = [];
  const keystroke = [];
  const keystrokeInPage = [];
  for (let i = 0; i < RUNS; i++) {
    await page.evaluate(() => (window.location.hash = '#/'));
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    const start = Date.now();
    await page.evaluate(() => (window.location.hash = '#/invoices'));
    // The table shows: its first rows are drawn (a long list draws the rest as it scrolls).
    await page.waitForFunction(
      (n) => document.querySelectorAll('[data-screen="invoices"] tbody tr').length >= n,
      FIRST_ROWS,
    );
    open.push(Date.now() - start);
    // The keystroke is typed once the list has been drawn (two frames on), so
    // its clock holds the keystroke's own work and not the rest of the list's
    // first drawing; BENCH_SETTLE=0 types at once, as before.
    if (SETTLE)
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const typed = Date.now();
    const typedText = `FA-2026-0${i}`;
    await page.fill('input[name="doc-search"]', typedText);
    // Filtered: every row drawn carries the typed number.
    await page.waitForFunction((prefix) => {
      const rows = [...document.querySelectorAll('[data-screen="invoices"] tbody tr')];
      return rows.length > 0 && rows.every((r) => r.textContent.includes(prefix));
    }, typedText);
    keystroke.push(Date.now() - typed);
    // The same keystroke timed in the page, as the clients benchmark does but
    // up to the next frame: from the input event to the filtered rows laid
    // out and the frame that shows them begun, without the driver's own
    // filling and polling (a fill that changes nothing already takes tens of
    // milliseconds through it on a loaded machine).
    await page.fill('input[name="doc-search"]', '');
    await page.waitForFunction(
      (n) => document.querySelectorAll('[data-screen="invoices"] tbody tr').length >= n,
      FIRST_ROWS,
    );
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const inPageText = `FA-2026-0${(i + 5) % 10}`;
    const took = await page.evaluate(
      (text) =>
        new Promise((done, fail) => {
          const input = document.querySelector('input[name="doc-search"]');
          const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
          const start = performance.now();
          setValue.call(input, text);
          input.dispatchEvent(new Event('input', { bubbles: true }));
          void document.body.offsetHeight;
          requestAnimationFrame(() =>
            setTimeout(() => {
              const took = performance.now() - start;
              const rows = [...document.querySelectorAll('[data-screen="invoices"] tbody tr')];
              if (rows.length === 0 || !rows.every((r) => r.textContent.includes(text)))
                fail(new Error('the list was not filtered by the next frame'));
              else done(took);
            }, 0),
          );
        }),
      inPageText,
    );
    keystrokeInPage.push(Math.round(took));
    console.error(`run ${i}: open ${open[i]} ms, keystroke ${keystroke[i]} ms (in the page ${keystrokeInPage[i]} ms)`);
  }

  const picker = [];
  await page.evaluate(() => (window.location.hash = '#/invoices/new'));
  await page.waitForSelector('[data-screen="invoice-editor"] .product-button');
  await page.click('.product-button');
  const search = 'input[aria-label="Rechercher un produit (nom, SKU)"]';
  for (let i = 0; i < RUNS; i++) {
    await page.fill(search, '');
    // The menu draws its first options (a long one draws the rest as it scrolls).
    await page.waitForFunction(() => document.querySelectorAll('.product-option').length >= 100);
    const typed = Date.now();
    const typedText = `Produit 1${i}99`;
    await page.fill(search, typedText);
    // Filtered: every option drawn holds the typed name.
    await page.waitForFunction((name) => {
      const options = [...document.querySelectorAll('.product-option')];
      return options.length > 0 && options.every((o) => o.textContent.includes(name));
    }, typedText);
    picker.push(Date.now() - typed);
  }

  // The driver's keystroke adds its own filling and polling: shown, not judged.
  const row = (name, goal, xs) =>
    console.log(
      `${name.padEnd(34)} median ${String(median(xs)).padStart(5)} ms ${goal ? `(goal ≤ ${goal} ms)${median(xs) > goal ? '  SHORT OF TARGET' : ''}` : '(not judged)'}`,
    );
  row('list open, 10,000 invoices', 300, open);
  row('list search keystroke, in the page', 50, keystrokeInPage);
  row('list search keystroke, by the driver', 0, keystroke);
  row('picker filter, 20,000 products', 100, picker);
} finally {
  await browser.close();
  await bridge.stop();
}
