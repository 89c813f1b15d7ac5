// Opening an invoice's sheet at shop scale, through the real host in
// Chromium: 10,000 invoices, each with its meta row carrying a 100 KB logo
// in its frozen identity (about 1 GB of meta rows), a discount row and a
// notes row. The sheet reads only the invoice's own rows, so its open time
// should not grow with the number of invoices. Each figure is the median of
// several runs.
//
// With BENCH_NOTES=n the shop also holds n delivered notes whose meta rows
// carry the same logo, and each run also times, in turn with the sheet's
// open, an invoice made from a note (`?fromBL=`) until its lines show and an
// invoice's delete from the list until its row is gone; both are judged
// against the open of the same run (≤ 3 ×).
//
// Run by hand from the repository root, after scripts/build:
//   node bench/document-sheet/run.js        (BENCH_RUNS=n for another number of runs)
//   BENCH_INVOICES=400 BENCH_NOTES=400 BENCH_LOGO_KB=200 node bench/document-sheet/run.js
import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { loggedInPage } from '../../tests/e2e/lib/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const COUNT = Number(process.env.BENCH_INVOICES) || 10000;
const NOTES = Number(process.env.BENCH_NOTES) || 0;
const LOGO_KB = Number(process.env.BENCH_LOGO_KB) || 100;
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
  // A logo (a data URL, 100 KB unless told) frozen into every meta row, in batches of 500 rows.
  const logo = `data:image/png;base64,${'A'.repeat(LOGO_KB * 1024)}`;
  const metaRows = async (table, link, count) => {
    for (let from = 1; from <= count; from += 500) {
      const to = Math.min(count, from + 499);
      await sql(
        `WITH RECURSIVE s(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM s WHERE i < ${to})
         INSERT INTO ${table} (${link}, company_json, client_json, payment_terms)
         SELECT i, '{"name":"Atlas","tva_rate":20,"logo":"${logo}"}', '{"name":"Client"}', 'Sous 30 jours' FROM s`,
      );
    }
  };
  await metaRows('invoice_meta', 'invoice_id', COUNT);
  if (NOTES > 0) {
    await sql(
      `${series(NOTES)} INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
       SELECT printf('BL-2026-%05d', i), 1 + i % 200, '2026-01-01', 'delivered', '${lines}', 600 FROM s`,
    );
    await metaRows('delivery_note_meta', 'delivery_note_id', NOTES);
    await sql(
      `${series(NOTES)} INSERT INTO delivery_note_remise (delivery_note_id, remise_type, remise_value, remise_amount)
       SELECT i, 'fixed', 5, 5 FROM s`,
    );
  }
  await sql(
    `${series(COUNT)} INSERT INTO invoice_remise (invoice_id, remise_type, remise_value, remise_amount) SELECT i, 'fixed', 5, 5 FROM s`,
  );
  await sql(`${series(COUNT)} INSERT INTO invoice_note (invoice_id, notes) SELECT i, 'Note ' || i FROM s`);
  console.error(`seeded ${COUNT} invoices in ${Date.now() - started} ms`);

  const number = (id) => `FA-2026-${String(id).padStart(5, '0')}`;
  const fromDashboard = async (hash) => {
    await page.evaluate(() => (window.location.hash = '#/'));
    await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
    const start = Date.now();
    await page.evaluate((h) => (window.location.hash = h), hash);
    return start;
  };
  const timeOpen = async (id) => {
    const start = await fromDashboard(`#/invoices/${id}`);
    await page.waitForFunction((n) => document.querySelector('.doc')?.textContent.includes(n), number(id));
    return Date.now() - start;
  };
  const timeFromNote = async (noteId) => {
    const start = await fromDashboard(`#/invoices/new?fromBL=${noteId}`);
    await page.waitForFunction(
      (n) => document.querySelector('.note-banner')?.textContent.includes(n) && document.querySelector('.doc-line'),
      `BL-2026-${String(noteId).padStart(5, '0')}`,
    );
    return Date.now() - start;
  };
  // The user's delete: the list's button, the confirmation, until the row is gone.
  const timeDelete = async (id) => {
    await page.evaluate(() => (window.location.hash = '#/invoices'));
    const row = page.locator('tbody tr').filter({ has: page.getByText(number(id), { exact: true }) });
    await row.locator('button.delete-doc').click();
    await page.waitForSelector('[role="dialog"] button[data-tone="danger"]');
    // Clicked in the page: the driver's click would first wait for the dialog to stand still.
    const start = Date.now();
    await page.evaluate(() => document.querySelector('[role="dialog"] button[data-tone="danger"]').click());
    await page.waitForFunction(
      (n) => ![...document.querySelectorAll('.doc-number')].some((a) => a.textContent === n),
      number(id),
    );
    await page.waitForSelector('[role="dialog"]', { state: 'detached' });
    return Date.now() - start;
  };

  const open = [];
  const fromNote = [];
  const removal = [];
  for (let i = 0; i < RUNS; i++) {
    const id = 1 + Math.floor(((i + 0.5) * COUNT) / RUNS);
    // Taken in turns, each kind first in some runs, so the machine's drift weighs on all alike.
    const turns = [
      async () => open.push(await timeOpen(id)),
      ...(NOTES > 0
        ? [
            async () => fromNote.push(await timeFromNote(1 + Math.floor(((i + 0.5) * NOTES) / RUNS))),
            // The newest invoices, which the list shows first.
            async () => removal.push(await timeDelete(COUNT - i)),
          ]
        : []),
    ];
    for (let t = 0; t < turns.length; t++) await turns[(t + i) % turns.length]();
    console.error(
      `run ${i}: open ${open.at(-1)} ms` +
        (NOTES > 0 ? `, from note ${fromNote.at(-1)} ms, delete ${removal.at(-1)} ms` : ''),
    );
  }
  const shop = `${COUNT} invoices${NOTES > 0 ? ` and ${NOTES} notes` : ''} with ${LOGO_KB} KB logos`;
  console.log(`| sheet open, ${shop} | ${median(open)} ms | ≤ 300 ms |`);
  if (NOTES > 0) {
    for (const [name, times] of [
      ['from a note', fromNote],
      ['delete', removal],
    ]) {
      const ratio = median(times) / median(open);
      console.log(
        `| ${name}, ${shop} | ${median(times)} ms = ${ratio.toFixed(2)} × the open | ≤ 3 × ${ratio <= 3 ? 'met' : 'SHORT OF TARGET'} |`,
      );
    }
  }
} finally {
  await browser.close();
  await bridge.stop();
}
