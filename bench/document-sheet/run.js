// Opening an invoice's sheet at shop scale, through the real host in
// Chromium: 10,000 invoices, each with its meta row carrying a 100 KB logo
// in its frozen identity (about 1 GB of meta rows), a discount row and a
// notes row. The sheet reads only the invoice's own rows, so its open time
// should not grow with the number of invoices. Each figure is the median of
// several runs.
//
// Run by hand from the repository root, after scripts/build:
//   node bench/document-sheet/run.js        (BENCH_RUNS=n for another number of runs)
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const COUNT = Number(process.env.BENCH_INVOICES) || 10000;
const DB = 'sqlite:ormatis.db';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 900 } } });
  const sql = (query) => page.evaluate(([db, q]) => window.__SHELL__.sql.execute(db, q, []), [DB, query]);
  const series = (n) => `WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ${n})`;
  const lines = JSON.stringify(
    Array.from({ length: 20 }, (_, i) => ({
      description: `Article ${i + 1}`,
      quantity: 2,
      unit_price: 12.5,
      amount: 25,
      article_id: i + 1,
      article_name: `Article ${i + 1}`,
    })),
  ).replace(/'/g, "''");
  const started = Date.now();
  await sql(`${series(200)} INSERT INTO clients (name, email) SELECT 'Client ' || i, 'c' || i || '@shop.ma' FROM s`);
  await sql(
    `${series(COUNT)} INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
     SELECT printf('FA-2026-%05d', i), 1 + i % 200, '2026-01-01', 'pending', '${lines}', 600 FROM s`,
  );
  // A 100 KB logo (a data URL) frozen into every meta row, in batches of 500 rows.
  const logo = `data:image/png;base64,${'A'.repeat(100 * 1024)}`;
  for (let from = 1; from <= COUNT; from += 500) {
    const to = Math.min(COUNT, from + 499);
    await sql(
      `WITH RECURSIVE s(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM s WHERE i < ${to})
       INSERT INTO invoice_meta (invoice_id, company_json, client_json, payment_terms)
       SELECT i, '{"name":"Atlas","tva_rate":20,"logo":"${logo}"}', '{"name":"Client"}', 'Sous 30 jours' FROM s`,
    );
  }
  await sql(
    `${series(COUNT)} INSERT INTO invoice_remise (invoice_id, remise_type, remise_value, remise_amount) SELECT i, 'fixed', 5, 5 FROM s`,
  );
  await sql(`${series(COUNT)} INSERT INTO invoice_note (invoice_id, notes) SELECT i, 'Note ' || i FROM s`);
  console.error(`seeded ${COUNT} invoices in ${Date.now() - started} ms`);

  const open = [];
  for (let i = 0; i < RUNS; i++) {
    const id = 1 + Math.floor(((i + 0.5) * COUNT) / RUNS);
    await page.evaluate(() => (window.location.hash = '#/'));
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    const start = Date.now();
    await page.evaluate((h) => (window.location.hash = h), `#/invoices/${id}`);
    await page.waitForFunction(
      (n) => document.querySelector('.doc')?.textContent.includes(n),
      `FA-2026-${String(id).padStart(5, '0')}`,
    );
    open.push(Date.now() - start);
    console.error(`run ${i}: invoice ${id} open ${open[i]} ms`);
  }
  console.log(`| sheet open, ${COUNT} invoices with 100 KB logos | ${median(open)} ms | ≤ 300 ms |`);
} finally {
  await browser.close();
  await bridge.stop();
}
