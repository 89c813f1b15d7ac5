// Times the inventory screen on a 20,000-product shop, through the bridge in
// Chromium: opening #/inventory until the table shows, and one search
// keystroke until the filtered table shows. Median of 5 each; the goal is
// 300 ms or less (250 ms for the open on a quiet machine). Also shown, not
// judged: opening with a search typed as soon as the table shows, until its
// answer, which needs the whole list. Run by hand: node bench/inventory/run.js
// (after a build).
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';
import { buildShop } from './shop.js';

const RUNS = 5;
// BENCH_SETTLE=0 starts the clock as soon as the screen before is attached, its reads still running.
const SETTLE = process.env.BENCH_SETTLE !== '0';
const GOAL_MS = 300;
const QUIET_GOAL_MS = 250;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge);
  const products = await buildShop(page);
  console.log(`shop: ${products} products`);

  const open = [];
  const search = [];
  for (let run = 0; run < RUNS; run++) {
    await page.click('aside a[href="#/"]');
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    // The dashboard's own reads done: the time is the inventory's, not the tail of the screen before.
    if (SETTLE) await page.waitForFunction(() => !document.querySelector('[data-screen="dashboard"] .spinner'));
    open.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const start = performance.now();
            location.hash = '#/inventory';
            const poll = () =>
              document.querySelector('[data-screen="inventory"] tbody tr')
                ? requestAnimationFrame(() => resolve(performance.now() - start))
                : requestAnimationFrame(poll);
            poll();
          }),
      ),
    );
    // One keystroke that narrows the list: "n°12" (1,111 products) then "n°12<digit>" (111).
    const all = (text) =>
      page.waitForFunction(
        (t) => {
          const names = [...document.querySelectorAll('.inv-name')].map((c) => c.textContent);
          return names.length > 0 && names.every((n) => n.includes(t));
        },
        text,
        { polling: 'raf' },
      );
    await page.fill('input[name="inv-search"]', 'n°12');
    await all('n°12');
    const start = Date.now();
    await page.press('input[name="inv-search"]', String(run + 1));
    await all(`n°12${run + 1}`);
    search.push(Date.now() - start);
    await page.fill('input[name="inv-search"]', '');
  }

  // Opening, then "n°12" typed as soon as the table shows, until the filtered table shows.
  const openSearch = [];
  for (let run = 0; run < RUNS; run++) {
    await page.click('aside a[href="#/"]');
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    if (SETTLE) await page.waitForFunction(() => !document.querySelector('[data-screen="dashboard"] .spinner'));
    openSearch.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const start = performance.now();
            location.hash = '#/inventory';
            const answered = () => {
              const names = [...document.querySelectorAll('.inv-name')].map((c) => c.textContent);
              return names.length > 0 && names.every((n) => n.includes('n°12'));
            };
            const type = () => {
              const field = document.querySelector('input[name="inv-search"]');
              const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
              setValue.call(field, 'n°12');
              field.dispatchEvent(new Event('input', { bubbles: true }));
            };
            const poll = (typed) => {
              if (!typed && document.querySelector('[data-screen="inventory"] tbody tr')) {
                type();
                typed = true;
              }
              if (typed && answered()) requestAnimationFrame(() => resolve(performance.now() - start));
              else requestAnimationFrame(() => poll(typed));
            };
            poll(false);
          }),
      ),
    );
    await page.fill('input[name="inv-search"]', '');
  }

  const report = (name, xs, goal = `goal ≤ ${GOAL_MS} ms: ${median(xs) <= GOAL_MS ? 'met' : 'NOT met'}`) =>
    console.log(
      `${name}: median ${median(xs).toFixed(0)} ms (runs ${xs.map((x) => x.toFixed(0)).join(', ')}) — ${goal}`,
    );
  report(
    'open #/inventory until the table shows',
    open,
    `goal ≤ ${GOAL_MS} ms: ${median(open) <= GOAL_MS ? 'met' : 'NOT met'}; ≤ ${QUIET_GOAL_MS} ms on a quiet machine: ${median(open) <= QUIET_GOAL_MS ? 'met' : 'NOT met'}`,
  );
  report('search keystroke until the filtered table shows', search);
  report('open, then a search typed at once, until its answer (the whole list read)', openSearch, 'not judged');
} finally {
  await browser.close();
  await bridge.stop();
}
