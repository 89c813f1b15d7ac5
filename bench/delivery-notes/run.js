// Delivery notes at shop scale, through the real host in Chromium: the list
// opened over 10,000 notes and 10,000 invoices (half of them made from a
// note), and a 200-line draft note set to "delivered" on its screen among
// 20,000 products (stock check, status and 200 deductions with their
// movements, one unit). Each figure is the median of several runs.
//
// Run by hand from the repository root, after scripts/build:
//   node bench/delivery-notes/run.js        (BENCH_RUNS=n for another number of runs)
// The list's clock starts once the dashboard before it has settled (its own
// reads done); BENCH_SETTLE=0 starts it as soon as the dashboard is attached,
// its reads still holding the data lock in front of the list's.
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const DB = 'sqlite:ormatis.db';
const SETTLE = process.env.BENCH_SETTLE !== '0';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 900 } } });
  const sql = (query, values = []) =>
    page.evaluate(([db, q, v]) => window.__SHELL__.sql.execute(db, q, v), [DB, query, values]);
  const select = (query, values = []) =>
    page.evaluate(([db, q, v]) => window.__SHELL__.sql.select(db, q, v), [DB, query, values]);
  const series = (n) => `WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ${n})`;
  await sql(`${series(2000)} INSERT INTO clients (name, email) SELECT 'Client ' || i, 'c' || i || '@shop.ma' FROM s`);
  await sql(
    `${series(20000)} INSERT INTO inventory_items (name, sku, quantity, unit_price, purchase_price)
     SELECT 'Produit ' || i, 'SKU' || i, 1000000, 10 + i % 90, 5 FROM s`,
  );
  await sql(
    `${series(10000)} INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
     SELECT printf('BL-2026-%05d', i), 1 + i % 2000, '2026-01-01',
            CASE i % 3 WHEN 0 THEN 'delivered' WHEN 1 THEN 'invoiced' ELSE 'draft' END, '[]', i FROM s`,
  );
  await sql(
    `${series(10000)} INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount, delivery_note_id)
     SELECT printf('FA-2026-%05d', i), 1 + i % 2000, '2026-01-01', '2026-02-01', 'pending', '[]', i,
            CASE WHEN i % 2 = 0 THEN i ELSE NULL END FROM s`,
  );
  const lines = Array.from({ length: 200 }, (_, i) => ({
    description: `Produit ${i * 97 + 1}`,
    quantity: 1,
    unit_price: 10,
    amount: 10,
    article_id: i * 97 + 1,
    article_name: `Produit ${i * 97 + 1}`,
    article_purchase_price: 5,
  }));

  const open = [];
  const deliver = [];
  for (let i = 0; i < RUNS; i++) {
    await page.evaluate(() => (window.location.hash = '#/'));
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    if (SETTLE) await page.waitForFunction(() => !document.querySelector('[data-screen="dashboard"] .spinner'));
    const start = Date.now();
    await page.evaluate(() => (window.location.hash = '#/bons-livraison'));
    // The table shows its first rows (twenty; it draws the rest as they scroll near).
    await page.waitForFunction(() => document.querySelectorAll('[data-screen="delivery-notes"] tbody tr').length >= 20);
    open.push(Date.now() - start);

    await sql(
      `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
       VALUES ($1, 1, '2026-02-01', 'draft', $2, 2000)`,
      [`BL-BENCH-${i}`, JSON.stringify(lines)],
    );
    const [{ id }] = await select('SELECT id FROM delivery_notes WHERE delivery_number = $1', [`BL-BENCH-${i}`]);
    const moves = (await select('SELECT COUNT(*) AS n FROM stock_movements'))[0].n;
    await page.evaluate((h) => (window.location.hash = h), `#/bons-livraison/${id}`);
    await page.waitForSelector('[data-screen="delivery-note-sheet"] .status-select');
    const changed = Date.now();
    await page.selectOption('.status-select', 'delivered');
    // Done when the unit has committed: the status and the 200 movements are stored.
    for (;;) {
      const [row] = await select(
        `SELECT (SELECT status FROM delivery_notes WHERE id = $1) AS s, (SELECT COUNT(*) FROM stock_movements) AS n`,
        [id],
      );
      if (row.s === 'delivered' && row.n === moves + 200) break;
      await page.waitForTimeout(5);
    }
    deliver.push(Date.now() - changed);
    console.error(`run ${i}: open ${open[i]} ms, deliver ${deliver[i]} ms`);
  }

  const row = (name, goal, xs) =>
    console.log(
      `${name.padEnd(40)} median ${String(median(xs)).padStart(5)} ms (goal ≤ ${goal} ms)${median(xs) > goal ? '  SHORT OF TARGET' : ''}`,
    );
  row('list open, 10,000 notes + 10,000 invoices', 300, open);
  row('200-line note delivered, 20,000 products', 300, deliver);
} finally {
  await browser.close();
  await bridge.stop();
}
