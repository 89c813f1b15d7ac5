// Times the dashboard and the stock alerts on the inventory benchmark's shop
// (20,000 products, 100,000 movements), through the bridge in Chromium:
// opening #/ until every figure, the latest movements and the low list show,
// and opening #/alerts until every card and its last movement show. Median
// of 5 each; the goal is 500 ms or less. Run by hand: node bench/dashboard/run.js
// (after a build).
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';
import { buildShop } from '../inventory/shop.js';

const RUNS = 5;
// BENCH_SETTLE=0 starts the clock as soon as the screen before is attached, its reads still running.
const SETTLE = process.env.BENCH_SETTLE !== '0';
const GOAL_MS = 500;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/**
 * Leaves for the suppliers' screen, then times the hash change until the
 * screen is whole: on the dashboard every figure settled (no "—", no
 * spinner) with the movements and the low list drawn; on the alerts every
 * card drawn, each with its last movement (every product of this shop has
 * movements).
 */
async function time(page, hash) {
  await page.evaluate(() => {
    location.hash = '#/suppliers';
  });
  await page.waitForSelector('[data-screen="suppliers"]', { state: 'attached' });
  // The suppliers' own reads done: the time is the screen's, not the tail of the screen before.
  if (SETTLE) await page.waitForFunction(() => !document.querySelector('[data-screen="suppliers"] .spinner'));
  return page.evaluate(
    (h) =>
      new Promise((resolve) => {
        const dashboardReady = () =>
          !!document.querySelector('[data-screen="dashboard"] .dash-move') &&
          !!document.querySelector('[data-screen="dashboard"] .dash-low-item') &&
          !document.querySelector('[data-screen="dashboard"] .spinner') &&
          ![...document.querySelectorAll('.dash-tile-value, .dash-summary-value')].some((e) => e.textContent === '—');
        const alertsReady = () => {
          const cards = document.querySelectorAll('[data-screen="alerts"] .alert-card').length;
          return cards > 0 && document.querySelectorAll('[data-screen="alerts"] .alert-last').length === cards;
        };
        const ready = h === '#/' ? dashboardReady : alertsReady;
        const start = performance.now();
        location.hash = h;
        const poll = () =>
          ready() ? requestAnimationFrame(() => resolve(performance.now() - start)) : requestAnimationFrame(poll);
        poll();
      }),
    hash,
  );
}

const bridge = await startBridge();
const browser = await launchBrowser();
try {
  const page = await loggedInPage(browser, bridge);
  const products = await buildShop(page);
  console.log(`shop: ${products} products`);

  const dashboard = [];
  const alerts = [];
  for (let run = 0; run < RUNS; run++) {
    dashboard.push(await time(page, '#/'));
    alerts.push(await time(page, '#/alerts'));
  }
  const cards = await page.$$eval('.alert-card', (els) => els.length);
  console.log(`alerts: ${cards} cards`);
  const report = (name, xs) =>
    console.log(
      `${name}: median ${median(xs).toFixed(0)} ms (runs ${xs.map((x) => x.toFixed(0)).join(', ')}) — goal ≤ ${GOAL_MS} ms: ${median(xs) <= GOAL_MS ? 'met' : 'NOT met'}`,
    );
  report('open #/ until every figure and the lists show', dashboard);
  report('open #/alerts until every card and its last movement show', alerts);
} finally {
  await browser.close();
  await bridge.stop();
}
