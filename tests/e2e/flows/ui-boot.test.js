// The interface's boot through the real host: the database is created and
// the older browser-stored rows imported once before the interface takes
// the login screen over (or renders, without the page's drawn one), the
// login screen comes up in French, and the language choice (with Arabic
// right to left) survives a reload; a second start of the program does not
// import again.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';

const DB = 'sqlite:ormatis.db';

let folder;
let bridge;
let browser;
let page;

before(async () => {
  folder = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-boot-'));
  bridge = await startBridge({ root: folder });
  browser = await launchBrowser();
  const context = await browser.newContext();
  // Rows an older version kept in browser storage, present before the very
  // first start only.
  await context.addInitScript(() => {
    if (sessionStorage.getItem('legacy-planted')) return;
    sessionStorage.setItem('legacy-planted', '1');
    localStorage.setItem(
      '__vorn_entity_clients',
      JSON.stringify([{ id: 4, name: 'Amal' }, null, { id: 9, name: 'Brahim' }]),
    );
  });
  page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(bridge.url);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

// The login screen once the interface has taken it over: the page draws it
// from its HTML at once, the interface only after the database work.
const heading = () => page.waitForSelector('#root:not([aria-busy]) h1').then((h) => h.textContent());
const root = () =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    arabic: document.documentElement.classList.contains('lang-ar'),
  }));
const select = (query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.select(db, q, v), [DB, query, values]);
const marker = async () =>
  (await select('SELECT value FROM app_meta WHERE key = $1', ['legacy_localstorage_imported']))[0]?.value;

test('a fresh start creates the database, imports the old rows once and shows the login screen in French', async () => {
  assert.equal(await heading(), 'Connexion');
  assert.deepEqual(await root(), { lang: 'fr', dir: 'ltr', arabic: false });
  assert.equal(await page.title(), 'Tavrune Manager — Gestion de tavrune & facturation');
  assert.ok(existsSync(path.join(bridge.dataHome, 'com.tavrunemanager.stock', 'ormatis.db')));
  assert.deepEqual(await select('SELECT id, name FROM clients ORDER BY id'), [
    { id: 4, name: 'Amal' },
    { id: 9, name: 'Brahim' },
  ]);
  assert.match(await marker(), /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual(page.errors, []);
});

test('Arabic turns the page right to left, and the choice survives a reload that imports nothing again', async () => {
  const importedAt = await marker();
  await page.selectOption('select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.deepEqual(await root(), { lang: 'ar', dir: 'rtl', arabic: true });
  assert.equal(await heading(), 'تسجيل الدخول');

  // New legacy rows for a table that is still empty: a second start must not
  // import them, since the import is already done.
  assert.deepEqual(await select('SELECT id FROM quotes'), []);
  await page.evaluate(() =>
    localStorage.setItem('__vorn_entity_quotes', JSON.stringify([{ id: 3, quote_number: 'DEV-2025-003' }])),
  );
  await page.reload();
  assert.equal(await heading(), 'تسجيل الدخول');
  assert.deepEqual(await root(), { lang: 'ar', dir: 'rtl', arabic: true });
  assert.equal(await page.title(), 'Tavrune Manager — إدارة المخزون والفوترة');
  assert.equal(await marker(), importedAt);
  assert.deepEqual(await select('SELECT id FROM quotes'), []);
  assert.deepEqual(
    (await select('SELECT id FROM clients ORDER BY id')).map((r) => r.id),
    [4, 9],
  );
  assert.deepEqual(page.errors, []);
});

test('a second start of the program opens the same database and imports nothing again', async () => {
  const importedAt = await marker();
  await page.context().close();
  await bridge.stop();
  bridge = await startBridge({ root: folder });
  // The new start serves another origin, whose storage holds legacy rows for
  // a table that is still empty.
  const context = await browser.newContext();
  await context.addInitScript(() =>
    localStorage.setItem('__vorn_entity_quotes', JSON.stringify([{ id: 3, quote_number: 'DEV-2025-003' }])),
  );
  page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(bridge.url);
  assert.equal(await heading(), 'Connexion');
  assert.equal(await marker(), importedAt);
  assert.deepEqual(await select('SELECT id FROM quotes'), []);
  assert.deepEqual(
    (await select('SELECT id FROM clients ORDER BY id')).map((r) => r.id),
    [4, 9],
  );
  assert.deepEqual(page.errors, []);
});
