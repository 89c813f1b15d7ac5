// Clients at shop scale, through the real host in Chromium: 5,000 clients,
// 50,000 invoices, 10,000 cheques and 30,000 versements for the list (opening
// it, one search keystroke), and one client with 2,000 direct payments for
// its payment history. Each figure is the median of several runs.
//
// Run by hand from the repository root, after scripts/build:
//   node bench/clients/run.js        (BENCH_RUNS=n for another number of runs)
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const DB = 'sqlite:ormatis.db';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 900 } } });
  const sql = (query) => page.evaluate(([db, q]) => window.__SHELL__.sql.execute(db, q, []), [DB, query]);
  const series = (n) => `WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ${n})`;
  await sql(
    `${series(5000)} INSERT INTO clients (name, email, phone, total_amount, paid_amount, added_date)
     SELECT 'Client ' || i, 'c' || i || '@shop.ma', '06' || printf('%08d', i), 1000 + i % 700, i % 900, '2026-01-01' FROM s`,
  );
  await sql(
    `${series(50000)} INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
     SELECT printf('FA-%05d', i), 1 + i % 5000, printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28), 'paid',
            '[{"description":"Produit","quantity":1,"unit_price":10,"amount":10,"article_id":1}]', 10 FROM s`,
  );
  await sql(
    `${series(10000)} INSERT INTO cheques (client_id, cheque_number, amount, date, status)
     SELECT 1 + i % 5000, 'CH' || i, 300, '2026-02-01', CASE i % 3 WHEN 0 THEN 'encaissé' ELSE 'en attente' END FROM s`,
  );
  await sql(
    `${series(30000)} INSERT INTO cheque_payments (cheque_id, amount, date, method, created_at)
     SELECT 1 + i % 10000, 50, '2026-02-02', 'espèce', '2026-02-02T10:00:00.000Z' FROM s`,
  );
  await sql(
    `${series(2000)} INSERT INTO client_payments (client_id, amount, date, method, created_at)
     SELECT 1, 10, printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28), 'espèce', '2026-01-01T10:00:00.000Z' FROM s`,
  );

  const go = async (hash, ready) => {
    await page.evaluate(() => (window.location.hash = '#/'));
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    const start = Date.now();
    await page.evaluate((h) => (window.location.hash = h), hash);
    await page.waitForFunction(ready);
    return Date.now() - start;
  };

  const open = [];
  const keystroke = [];
  const payments = [];
  for (let i = 0; i < RUNS; i++) {
    // The table shows its first rows (a long list draws the rest as it scrolls).
    open.push(await go('#/clients', () => document.querySelectorAll('[data-screen="clients"] tbody tr').length >= 100));
    // One keystroke's input event, timed in the page: the screen filters and
    // draws within the event's dispatch, and the rows drawn are checked there.
    const typedText = `client 4${i}`;
    const typed = await page.evaluate((text) => {
      const input = document.querySelector('input[name="cli-search"]');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const start = performance.now();
      setValue.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      const took = performance.now() - start;
      const names = [...document.querySelectorAll('[data-screen="clients"] .cli-name')];
      if (names.length === 0 || !names.every((n) => n.textContent.toLowerCase().includes(text)))
        throw new Error('the list was not filtered within the event');
      return took;
    }, typedText);
    keystroke.push(Math.round(typed));
    payments.push(
      await go(
        '#/clients/1/payments',
        () =>
          document.querySelectorAll('[data-screen="client-payments"] tbody tr').length >= 100 &&
          Number(document.querySelector('.cp-tile-count .tile-value')?.textContent) >= 2000,
      ),
    );
    console.error(`run ${i}: open ${open[i]} ms, keystroke ${keystroke[i]} ms, payments ${payments[i]} ms`);
  }
  const row = (name, goal, xs) =>
    console.log(
      `${name.padEnd(40)} median ${String(median(xs)).padStart(5)} ms (goal ≤ ${goal} ms)${median(xs) > goal ? '  SHORT OF TARGET' : ''}`,
    );
  row('list open, 5,000 clients', 500, open);
  row('list search keystroke', 50, keystroke);
  row('payments open, 2,000 payments', 200, payments);
} finally {
  await browser.close();
  await bridge.stop();
}
