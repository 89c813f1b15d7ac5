// Export of a shop of 100,000 rows through the bridge, against `sqlite3 -json`
// running the same 26 full reads into a file; then the import of that file
// into an empty shop. Run by hand (see README.md), never by scripts/test.
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

import { startBridge } from '../../tests/e2e/lib/bridge.js';
import { launchBrowser } from '../../tests/e2e/lib/browser.js';
import { BACKUP_TABLES, loggedInPage } from '../../tests/e2e/lib/shop.js';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// 100,000 rows: 500 suppliers (ids past the built-in counterparties), 20,000 products, 40,000 movements, 5,000
// clients, 10,000 delivery notes with their lines and meta rows, 7,250 cheques
// and 7,250 versements.
const LINES = JSON.stringify([{ description: 'Vis', quantity: 2, unit_price: 1.5, amount: 3, article_id: 1, article_name: 'Vis', article_purchase_price: 1 }]);
const FILL = [
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) INSERT INTO suppliers (id, name, phone) SELECT 100 + i, \'Fournisseur \' || i, \'06\' || i FROM n',
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO inventory_items (id, name, sku, quantity, reorder_level, unit_price, supplier_id, purchase_price) SELECT i, \'Produit \' || i, \'SKU-\' || i, i % 50, 5, 12.5, 101 + i % 500, 8.25 FROM n',
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) INSERT INTO stock_movements (id, item_id, quantity_change, movement_type, date) SELECT i, 1 + i % 20000, -1, \'sale\', \'2026-01-02\' FROM n',
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO clients (id, name, phone, total_amount, paid_amount) SELECT i, \'Client \' || i, \'07\' || i, 1000, 250 FROM n',
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) INSERT INTO delivery_notes (id, delivery_number, client_id, issue_date, status, line_items, total_amount) SELECT i, 'BL-2026-' || i, 1 + i % 5000, '2026-01-02', 'delivered', '${LINES}', 3 FROM n`,
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) INSERT INTO delivery_note_meta (id, delivery_note_id, company_json, client_json, payment_terms) SELECT i, i, \'{"name":"Atlas","ice":"0012"}\', \'{"name":"Client"}\', \'30 jours\' FROM n',
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7250) INSERT INTO cheques (id, client_id, cheque_number, amount, date, status) SELECT i, 1 + i % 5000, \'CH\' || i, 500, \'2026-02-01\', \'en attente\' FROM n',
  'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7250) INSERT INTO cheque_payments (id, cheque_id, amount, date, method) SELECT i, i, 100, \'2026-02-02\', \'espèce\' FROM n',
];

function findDatabase(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      const found = findDatabase(full);
      if (found) return found;
    } else if (entry.name === 'ormatis.db') return full;
  }
  return null;
}

async function openShop(browser) {
  const bridge = await startBridge();
  const page = await loggedInPage(browser, bridge);
  await page.click('a[href="#/settings"]');
  await page.waitForSelector('.backup-card button[name="export"]');
  return { bridge, page };
}

async function timedToast(page, start) {
  const t0 = performance.now();
  await start();
  const toast = page.locator('[data-toast-id]').last();
  await toast.waitFor({ timeout: 600000 });
  const ms = performance.now() - t0;
  const text = await toast.textContent();
  await toast.click();
  await toast.waitFor({ state: 'detached' });
  return { ms, text };
}

const work = await mkdtemp(path.join(os.tmpdir(), 'tavrune-bench-backup-'));
const browser = await launchBrowser();
try {
  const { bridge, page } = await openShop(browser);
  for (const sql of FILL) await page.evaluate((q) => window.__SHELL__.sql.execute('sqlite:ormatis.db', q, []), sql);
  const db = findDatabase(bridge.dataHome);
  const count = BACKUP_TABLES.map((t) => Number(execFileSync('sqlite3', [db, `SELECT COUNT(*) FROM "${t}"`]))).reduce((a, b) => a + b);

  const script = BACKUP_TABLES.map((t) => `SELECT * FROM "${t}";`).join('\n');
  const readAll = (i) => {
    const out = path.join(work, `sqlite3-${i}.json`);
    const t0 = performance.now();
    execFileSync('sqlite3', ['-json', '-cmd', `.output ${out}`, db], { input: script });
    return performance.now() - t0;
  };
  let file;
  const exportOnce = async (i) => {
    file = path.join(work, `export-${i}.json`);
    await bridge.control('dialog', { kind: 'save', answer: file });
    const { ms, text } = await timedToast(page, () => page.click('.backup-card button[name="export"]'));
    if (!text.startsWith('Données exportées')) throw new Error(text);
    return ms;
  };

  // One untimed pass of each first (the file in the system's cache, the
  // export's code loaded), then the two take turns, each pair run back to
  // back and the first of the pair swapped every time: the machine's speed
  // drifts within minutes, so each pair's ratio is taken at one speed.
  console.log(`load average at the start: ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  readAll('warm');
  await exportOnce('warm');
  const reference = [];
  const exports = [];
  const ratios = [];
  for (let i = 0; i < RUNS; i++) {
    if (i % 2 === 0) {
      reference.push(readAll(i));
      exports.push(await exportOnce(i));
    } else {
      exports.push(await exportOnce(i));
      reference.push(readAll(i));
    }
    ratios.push(exports[i] / reference[i]);
    console.log(
      `pair ${i + 1} (${i % 2 === 0 ? 'sqlite3 first' : 'export first'}): sqlite3 ${reference[i].toFixed(0)} ms, export ${exports[i].toFixed(0)} ms, ratio ${ratios[i].toFixed(2)}`,
    );
  }

  console.log(`rows: ${count}, export file: ${(statSync(file).size / 1e6).toFixed(1)} MB`);
  console.log(`sqlite3 -json, 26 SELECT * into a file: median ${median(reference).toFixed(0)} ms (${reference.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`exportData through the bridge:          median ${median(exports).toFixed(0)} ms (${exports.map((x) => x.toFixed(0)).join(', ')})`);
  const ratio = median(ratios);
  console.log(`ratio, median of the pairs' ratios: ${ratio.toFixed(2)} (target ≤ 2) ${ratio <= 2 ? 'met' : 'SHORT OF TARGET'}; ratio of the medians ${(median(exports) / median(reference)).toFixed(2)}`);
  console.log(`load average at the end: ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}; ${os.cpus()[0]?.model ?? 'unknown CPU'}, ${os.cpus().length} threads`);
  // BENCH_SKIP_IMPORT=1 leaves out the import, which takes minutes through the bridge.
  if (process.env.BENCH_SKIP_IMPORT !== '1') {
    const empty = await openShop(browser);
    await empty.bridge.control('dialog', { kind: 'open', answer: file });
    const imported = await timedToast(empty.page, async () => {
      await empty.page.click('.backup-card button[name="import"]');
      await empty.page.locator('[role="dialog"] button', { hasText: 'Oui, importer' }).click();
    });
    console.log(`import into an empty shop: ${imported.ms.toFixed(0)} ms — ${imported.text.trim()}`);
    await empty.bridge.stop();
  }
  await bridge.stop();
} finally {
  await browser.close();
  await rm(work, { recursive: true, force: true });
}
