// A page that goes away between BEGIN and COMMIT: the bridge ends what that
// page left open when its event stream closes, so the next page's writes are
// committed and still there after a restart, while a transaction another
// live page holds is left whole.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { execute, loggedInPage, select, waitForToast } from '../lib/shop.js';
import { launchBrowser } from '../lib/browser.js';

const SHOP = 'sqlite:ormatis.db';
const SCRATCH = 'sqlite:scratch.db';
const rolledBack = (db) => `[sql] a page of window main went away inside a transaction on ${db}: rolled back`;

let root;
let browser;
let bridge;

before(async () => {
  root = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-page-gone-'));
  browser = await launchBrowser();
  bridge = await startBridge({ root });
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

const said = (line) =>
  bridge
    .stderr()
    .split('\n')
    .filter((l) => l === line).length;

/**
 * Waits until the bridge has logged `line` `count` times: a page's end
 * reaches it when the browser closes the page's event stream. The guard only
 * keeps a missing line from hanging the run.
 */
async function untilSaid(line, count) {
  for (let i = 0; i < 400 && said(line) < count; i++) await new Promise((r) => setTimeout(r, 25));
  assert.equal(said(line), count, `"${line}" ${count} time(s) in:\n${bridge.stderr()}`);
}

/** A page with the shell's API only: the interface's script is held off, so it sends nothing of its own. */
async function shellOnlyPage() {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.route(/\/assets\/index-[^/]*\.js$/, (route) => route.abort());
  await page.goto(bridge.url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => typeof window.__SHELL__ === 'object');
  return page;
}

const sql = (page, op, db, query, values = []) =>
  page.evaluate(([o, d, q, v]) => window.__SHELL__.sql[o](d, q, v), [op, db, query, values]);

test('a page closed inside its unit takes its transaction with it, and no other page’s', async () => {
  const first = await shellOnlyPage();
  await first.evaluate((db) => window.__SHELL__.sql.load(db), SHOP);
  await execute(first, 'BEGIN');
  await execute(first, 'INSERT INTO clients (name) VALUES ($1)', ['Jamais enregistré']);

  // A second page opens its own unit on another database and is closed:
  // its transaction goes; the first page's, on the shop database, stays.
  const passing = await shellOnlyPage();
  await passing.evaluate((db) => window.__SHELL__.sql.load(db), SCRATCH);
  await sql(passing, 'execute', SCRATCH, 'CREATE TABLE IF NOT EXISTS notes (v TEXT)');
  await sql(passing, 'execute', SCRATCH, 'BEGIN');
  await sql(passing, 'execute', SCRATCH, 'INSERT INTO notes VALUES ($1)', ['brouillon']);
  await passing.context().close();
  await untilSaid(rolledBack(SCRATCH), 1);
  // The reset reached every connection before the first page's next call.
  assert.deepEqual(await select(first, 'SELECT name FROM clients WHERE name = $1', ['Jamais enregistré']), [
    { name: 'Jamais enregistré' },
  ]);
  assert.equal(said(rolledBack(SHOP)), 0);

  // The first page goes in the middle of its unit.
  await first.context().close();
  await untilSaid(rolledBack(SHOP), 1);

  // The next page logs in (its start-up unit creates the built-in suppliers)
  // and adds a client through the screen: its units begin and commit as on a
  // fresh start.
  const second = await loggedInPage(browser, bridge);
  await second.click('aside a[href="#/clients"]');
  await second.waitForSelector('[data-screen="clients"]');
  await second.click('.cli-add');
  await second.fill('.cli-form input[name="name"]', 'Karim Alaoui');
  await second.selectOption('.cli-form select', 'espèce');
  await second.click('.cli-form button[type="submit"]');
  await waitForToast(second, 'Client ajouté avec succès.');
  assert.deepEqual(second.errors, []);
  const suppliers = (await select(second, 'SELECT count(*) AS n FROM suppliers'))[0].n;
  assert.ok(suppliers > 0, 'the built-in suppliers are there');
  await second.context().close();

  // After a stop and a new start on the same data, everything committed is there.
  await bridge.stop();
  bridge = await startBridge({ root });
  const third = await shellOnlyPage();
  await third.evaluate((db) => window.__SHELL__.sql.load(db), SHOP);
  assert.deepEqual(await select(third, 'SELECT name FROM clients ORDER BY id'), [{ name: 'Karim Alaoui' }]);
  assert.deepEqual(await select(third, 'SELECT count(*) AS n FROM suppliers'), [{ n: suppliers }]);
  assert.deepEqual(await select(third, 'SELECT count(*) AS n FROM client_payment_methods'), [{ n: 1 }]);
  await third.context().close();
});
