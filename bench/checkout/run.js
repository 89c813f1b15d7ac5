// The counter sale at shop scale, through the bridge in Chromium, on the
// inventory benchmark's 20,000-product shop with 10,000 stored delivery notes:
// opening #/products until the first cards show, one search keystroke until
// the filtered cards show, and a 10-line sale from the submit click until the
// confirmation shows. Median of 5 each, goal 300 ms or less.
// Run by hand: node bench/checkout/run.js (after a build).
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { execute, loggedInPage, toasts } from '../../tests/e2e/lib/shop.js';
import { buildShop } from '../inventory/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const GOAL_MS = 300;
const NOTES = 10_000;
// BENCH_SETTLE=0 starts the clock as soon as the screen before is attached, its reads still running.
const SETTLE = process.env.BENCH_SETTLE !== '0';
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 900 } } });
  const products = await buildShop(page);
  await execute(page, `INSERT INTO clients (name, email) VALUES ('Comptoir', 'comptoir@shop.ma')`);
  // Stored notes of the counter's usual size, so that the numbering reads a real table.
  const line = JSON.stringify([
    { description: 'Café 250 g', quantity: 2, unit_price: 12.5, amount: 25, article_id: 1, article_name: 'Café 250 g' },
  ]);
  await execute(
    page,
    `WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ${NOTES})
     INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
     SELECT printf('BL-2026-%05d', i), 1, '2026-01-01', 'delivered', $1, 25 FROM s`,
    [line],
  );
  console.log(`shop: ${products} products, ${NOTES} delivery notes`);

  const open = [];
  const keystroke = [];
  const sale = [];
  for (let run = 0; run < RUNS; run++) {
    await page.evaluate(() => (location.hash = '#/'));
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    // The dashboard's own reads done: the time is the catalogue's, not the tail of the screen before.
    if (SETTLE) await page.waitForFunction(() => !document.querySelector('[data-screen="dashboard"] .spinner'));
    open.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const start = performance.now();
            location.hash = '#/products';
            const poll = () =>
              document.querySelector('[data-screen="catalogue"] .cat-card')
                ? requestAnimationFrame(() => resolve(performance.now() - start))
                : requestAnimationFrame(poll);
            poll();
          }),
      ),
    );

    // "n°12" keeps about 1,100 products, "n°12<digit>" about 110.
    const all = (text) =>
      page.waitForFunction(
        (t) => {
          const names = [...document.querySelectorAll('.cat-name')].map((c) => c.textContent);
          return names.length > 0 && names.every((n) => n.includes(t));
        },
        text,
        { polling: 'raf' },
      );
    await page.fill('input[name="cat-search"]', 'n°12');
    await all('n°12');
    const typed = Date.now();
    await page.press('input[name="cat-search"]', String(run + 1));
    await all(`n°12${run + 1}`);
    keystroke.push(Date.now() - typed);

    // Ten products of this run's search, one unit each.
    const buttons = await page.$$('.cat-card button.cat-add');
    for (const button of buttons.slice(0, 10)) await button.click();
    await page.evaluate(() => (location.hash = '#/checkout'));
    await page.waitForFunction(() => (document.querySelector('input[name="number"]')?.value ?? '') !== '');
    await page.click('.ck-client button[aria-haspopup]');
    await page.click('.ck-client [role="option"]');
    const submitted = Date.now();
    await page.click('button.ck-submit');
    await page.waitForSelector('.ck-confirmed').catch(async (err) => {
      console.error(await toasts(page), page.logs.slice(-5));
      await page.screenshot({ path: '/tmp/wt19-bench-fail.png' });
      throw err;
    });
    sale.push(Date.now() - submitted);
  }

  const report = (name, xs) =>
    console.log(
      `${name}: median ${median(xs).toFixed(0)} ms (runs ${xs.map((x) => x.toFixed(0)).join(', ')}) — goal ≤ ${GOAL_MS} ms: ${median(xs) <= GOAL_MS ? 'met' : 'NOT met'}`,
    );
  report('open #/products until the first cards show', open);
  report('search keystroke until the filtered cards show', keystroke);
  report('10-line sale, submit until the confirmation shows', sale);
} finally {
  await browser.close();
  await bridge.stop();
}
