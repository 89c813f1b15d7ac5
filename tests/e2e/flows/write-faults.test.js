// A shop whose database cannot be written, and a save on a full disk,
// through the real host. The disk fills for the page's own connection:
// `PRAGMA max_page_count` at the file's size makes any write that needs a
// new page fail as a full disk does. The database is made read-only the way
// an owner meets it: its file and its folder lose their write permission,
// and the bridge starts again on them. Permissions stop no write of root's,
// so under root the bridge runs as the user nobody, who owns the folder,
// from a copy of the program in that folder (the checkout may be out of its reach).
import assert from 'node:assert/strict';
import { chmod, chown, copyFile, mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { bridgeBin, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { execute, loggedInPage, select, snapshot, waitForToast } from '../lib/shop.js';

const NOBODY = { uid: 65534, gid: 65534 };
const user = process.getuid?.() === 0 ? NOBODY : undefined;
const READ_ONLY_NOTICE =
  'La base de données de la boutique ne peut pas être modifiée (son fichier ou son disque est en lecture seule) : vos données restent consultables, mais rien ne pourra être enregistré.';

let root;
let bin;
let bridge;
let browser;
let page;

/** Gives the folder and all it holds to the bridge's user. */
async function giveAway(dir) {
  if (!user) return;
  await chown(dir, user.uid, user.gid);
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) await giveAway(p);
    else await chown(p, user.uid, user.gid);
  }
}

before(async () => {
  root = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-write-'));
  await mkdir(path.join(root, 'home'));
  await mkdir(path.join(root, 'data'));
  bin = bridgeBin;
  if (user) {
    bin = path.join(root, 'tavrune-bridge');
    await copyFile(bridgeBin, bin);
  }
  await giveAway(root);
  bridge = await startBridge({ root, user, bin });
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (root) {
    await chmod(path.join(root, 'data', 'com.tavrunemanager.stock'), 0o700).catch(() => {});
    await rm(root, { recursive: true, force: true });
  }
});

test('a writable shop shows no notice; a save on a full disk keeps its message and says the disk is full', async () => {
  assert.equal(await page.$('[data-write-notice]'), null);
  await page.evaluate(() => (window.location.hash = '#/invoice-settings'));
  await page.waitForSelector('[data-screen="business-info"] input[name="name"]');
  await page.fill('input[name="name"]', 'Atlas Matériaux');
  // A logo of 300 KB needs new pages of the file, which the full disk refuses.
  await page.setInputFiles('input[type="file"]', {
    name: 'logo.png',
    mimeType: 'image/png',
    buffer: Buffer.alloc(300 * 1024, 7),
  });
  await page.waitForSelector('img.logo-preview');
  const tables = ['business_info', 'business_logo', 'company_info'];
  const before = await snapshot(page, tables);
  const [{ page_count: pages }] = await select(page, 'PRAGMA page_count');
  await execute(page, `PRAGMA max_page_count = ${pages}`);
  await page.click('button.save-business');
  await waitForToast(page, "Erreur lors de l'enregistrement. Le disque est plein.");
  assert.deepEqual(await snapshot(page, tables), before);
  assert.equal(await page.inputValue('input[name="name"]'), 'Atlas Matériaux');
});

test('a shop whose file and folder are read-only says so at once, and a save names the cause', async () => {
  await page.context().close();
  await bridge.stop();
  const folder = path.join(root, 'data', 'com.tavrunemanager.stock');
  const file = path.join(folder, 'ormatis.db');
  await chmod(file, 0o444);
  await chmod(folder, 0o555);
  const stored = await readFile(file);
  bridge = await startBridge({ root, user, bin });

  // The notice is on the login screen, before any form is filled.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const start = await context.newPage();
  await start.goto(bridge.url);
  await start.waitForSelector('[data-write-notice]');
  assert.equal(await start.textContent('[data-write-notice]'), READ_ONLY_NOTICE);
  await context.close();

  page = await loggedInPage(browser, bridge);
  assert.equal(await page.textContent('[data-write-notice]'), READ_ONLY_NOTICE);
  await page.click('aside a[href="#/clients"]');
  await page.click('.cli-add');
  await page.fill('.cli-form input[name="name"]', 'Amina Benali');
  await page.selectOption('.cli-form select', 'espèce');
  await page.click('.cli-form button[type="submit"]');
  await waitForToast(
    page,
    "Erreur lors de l'enregistrement. La base de données est en lecture seule (son fichier ou son disque est protégé en écriture).",
  );
  assert.equal(await page.inputValue('.cli-form input[name="name"]'), 'Amina Benali');
  assert.deepEqual(await select(page, 'SELECT id FROM clients'), []);
  // The notice stays; the file is as it was.
  assert.equal(await page.textContent('[data-write-notice]'), READ_ONLY_NOTICE);
  assert.ok((await readFile(file)).equals(stored));

  // The notice stands over the foot of the window; a long screen scrolled
  // to its end still shows its last line above it.
  await page.click('header a[href="#/help"]');
  await page.waitForSelector('[data-screen="help"]');
  const { last, notice, scrolls } = await page.evaluate(() => {
    const content = document.querySelector('.app-content');
    content.scrollTop = content.scrollHeight;
    return {
      last: document.querySelector('[data-screen="help"]').getBoundingClientRect().bottom,
      notice: document.querySelector('[data-write-notice]').getBoundingClientRect().top,
      scrolls: content.scrollHeight > content.clientHeight,
    };
  });
  assert.ok(scrolls, 'the help screen is taller than the window');
  assert.ok(last <= notice, `the help screen ends at ${last} px, under the notice from ${notice} px`);
});
