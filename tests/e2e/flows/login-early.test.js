// The login screen the page draws from its HTML before the interface's script
// has run: in each language it looks exactly as the interface draws it once
// it has taken over (screenshots login-{fr,ar,en}.png in build/screenshots/),
// and what the user types and submits meanwhile is kept and answered. The
// interface's script is held back by the test until it lets it through.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { defaultCredentials, shots } from '../lib/shop.js';

let bridge;
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

/**
 * Opens the page with `lang` stored and the interface's module script held
 * back; resolves once the login screen is drawn from the HTML, with the page
 * and the function that lets the script through.
 */
async function openHeld(lang) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript((l) => localStorage.setItem('__ormatis_lang', l), lang);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  let release;
  const requested = new Promise((resolve) => {
    page.route(/\/assets\/index-[^/]*\.js$/, (route) => {
      release = () => route.continue();
      resolve();
    });
  });
  // The held script keeps the page's load event from coming.
  await page.goto(bridge.url, { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#root[aria-busy="true"] form input[name="password"]');
  await page.evaluate(() => document.fonts.ready);
  await requested;
  return { page, release };
}

const takenOver = (page) => page.waitForSelector('#root:not([aria-busy]) form', { state: 'attached' });

for (const [lang, title] of [
  ['fr', 'Connexion'],
  ['ar', 'تسجيل الدخول'],
  ['en', 'Log in'],
]) {
  test(`in ${lang}, the login screen drawn from the page is the one the interface draws`, async () => {
    const { page, release } = await openHeld(lang);
    assert.equal(await page.textContent('h1'), title);
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('name')), 'username');
    const early = await page.screenshot();

    release();
    await takenOver(page);
    // The interface has run: its logged-in part starts loading a moment after.
    await page.waitForFunction(() => document.documentElement.lang !== '' && document.title.includes('—'));
    await page.evaluate(() => document.fonts.ready);
    const late = await page.screenshot();
    writeFileSync(path.join(shots, `login-${lang}.png`), late);
    assert.ok(early.equals(late), `the early login screen in ${lang} differs from the interface's`);
    assert.equal(await page.evaluate(() => document.documentElement.dir), lang === 'ar' ? 'rtl' : 'ltr');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('what is typed and submitted before the interface takes over is kept and logs in', async () => {
  const { page, release } = await openHeld('fr');
  // Typed as a user does: into the focused field, Tab, then Enter.
  await page.keyboard.type(defaultCredentials.username);
  await page.keyboard.press('Tab');
  await page.keyboard.type(defaultCredentials.password);
  await page.keyboard.press('Enter');
  // Nothing happens before the interface is there: no navigation, no answer.
  assert.equal(await page.locator('[role="alert"]').count(), 0);
  assert.equal(await page.inputValue('input[name="password"]'), defaultCredentials.password);

  release();
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a language chosen before the interface takes over is switched to', async () => {
  const { page, release } = await openHeld('fr');
  await page.selectOption('select.lang-select', 'en');
  release();
  await page.waitForFunction(() => document.querySelector('h1')?.textContent === 'Log in');
  assert.equal(await page.evaluate(() => localStorage.getItem('__ormatis_lang')), 'en');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
