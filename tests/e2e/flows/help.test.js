// The help centre through the real host: reached from the header, searched in
// French, a link in an answer followed inside the frame without a page load
// and back to an empty field, then searched in Arabic, right to left.
// Screenshots of the searched screen in French and in Arabic go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { loggedInPage } from '../lib/shop.js';

const shots = path.join(repoRoot, 'build', 'screenshots');

let bridge;
let browser;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

const field = 'input[name="help-search"]';
const countLine = () => page.$eval('.help-count', (p) => p.textContent);
// Arabic says one and two results in words, 3 to 10 in the plural, from 11 in the singular.
const arabicResults = (n) =>
  ({ one: 'نتيجة واحدة', two: 'نتيجتان', few: `${n} نتائج` })[new Intl.PluralRules('ar').select(n)] ?? `${n} نتيجة`;
const shownItems = () => page.$$eval('.help-item', (items) => items.map((li) => li.dataset.item));
const openItems = () =>
  page.$$eval('.help-item > button[aria-expanded="true"]', (buttons) =>
    buttons.map((b) => b.parentElement.dataset.item),
  );
const box = (selector) => page.$eval(selector, (el) => el.getBoundingClientRect().toJSON());

test('the header link opens the help centre with every section closed', async () => {
  await page.click('header a[href="#/help"]');
  await page.waitForSelector('[data-screen="help"] .help-section');
  assert.equal(await page.$eval('[data-screen="help"] h1', (h) => h.textContent), 'Aide');
  assert.equal((await page.$$('.help-section')).length, 15);
  assert.equal((await shownItems()).length, 52);
  assert.deepEqual(await openItems(), []);
  assert.equal(await page.$('.help-count'), null);

  // The content is at most 1152 px wide and centred in the content area.
  const content = await box('[data-screen="help"] > div');
  const main = await box('main');
  assert.ok(content.width <= 1152, `content ${content.width} px wide`);
  assert.ok(Math.abs(content.x - main.x - (main.right - content.right)) <= 1);
});

test('a search in French narrows the list, opens what it shows and counts it', async () => {
  await page.fill(field, 'cle usb');
  await page.waitForSelector('.help-count');
  const shown = await shownItems();
  assert.ok(shown.includes('s11.i5') && shown.includes('s11.i6'), shown.join());
  assert.deepEqual(await openItems(), shown);
  // The first letter typed into the empty field is a capital (as in every text field).
  assert.equal(
    await countLine(),
    `${shown.length} résultat${shown.length > 1 ? 's' : ''} pour «\u00a0\u2068Cle usb\u2069\u00a0»`,
  );
  // Two columns from 1024 px.
  const columns = await page.$$eval(
    '.help-section',
    (cards) => new Set(cards.map((c) => c.getBoundingClientRect().x)).size,
  );
  assert.equal(columns, 2);
  await page.screenshot({ path: path.join(shots, 'help-fr.png') });

  await page.fill(field, 'zzz');
  assert.equal(await countLine(), 'Aucun résultat.');
  assert.equal(await page.$$eval('.help-section', (cards) => cards.length), 0);
  assert.match(await page.$eval('.help-no-answer', (c) => c.textContent), /Aucune réponse ne correspond/);

  await page.fill(field, 'cle usb');
  await page.waitForSelector('.help-item[data-item="s11.i1"]');
});

test('a link in an answer opens its screen inside the frame, and going back empties the field', async () => {
  await page.evaluate(() => {
    window.__samePage = true;
  });
  const link = page.locator('.help-item[data-item="s11.i1"] a[href="#/settings"]');
  assert.equal(await link.textContent(), 'Paramètres');
  assert.equal(await link.evaluate((a) => getComputedStyle(a).color), 'rgb(255, 107, 0)');
  await link.click();
  await page.waitForSelector('[data-screen="settings"]');
  assert.equal(await page.evaluate(() => location.hash), '#/settings');
  assert.equal(await page.evaluate(() => window.__samePage), true, 'the page was loaded again');
  assert.ok(await page.$('aside nav'));

  await page.goBack();
  await page.waitForSelector('[data-screen="help"] .help-section');
  assert.equal(await page.inputValue(field), '');
  assert.equal(await page.$('.help-count'), null);
  assert.deepEqual(await openItems(), []);
  assert.equal(await page.evaluate(() => window.__samePage), true);
});

test('in Arabic the help centre reads right to left and searches the Arabic texts', async () => {
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.$eval('[data-screen="help"] h1', (h) => h.textContent), 'المساعدة');

  await page.fill(field, 'مفتاح usb');
  await page.waitForSelector('.help-count');
  const shown = await shownItems();
  assert.ok(shown.includes('s11.i5'), shown.join());
  assert.equal(await countLine(), `${arabicResults(shown.length)} عن «\u2068مفتاح usb\u2069»`);

  // Right to left: the magnifier at the field's right, the clear button at its left,
  // each question before its chevron from the right, list markers on the right.
  const input = await box(field);
  const magnifier = await box('[data-screen="help"] .lucide-search');
  const clear = await box('button[aria-label="مسح البحث"]');
  assert.ok(magnifier.x > input.x + input.width / 2, 'magnifier on the right');
  assert.ok(clear.right < input.x + input.width / 2, 'clear button on the left');
  const question = await box('.help-item[data-item="s11.i5"] > button > span');
  const chevron = await box('.help-item[data-item="s11.i5"] > button > svg');
  assert.ok(chevron.right <= question.x, 'chevron at the left end of the row');
  const list = await page.$eval('.help-item[data-item="s11.i5"] ol', (ol) => {
    const style = getComputedStyle(ol);
    return { start: style.paddingInlineStart, right: style.paddingRight, type: style.listStyleType };
  });
  assert.deepEqual(list, { start: '20px', right: '20px', type: 'decimal' });

  // Nothing sticks out of the page sideways.
  assert.equal(
    await page.$eval('main', (m) => m.scrollWidth <= m.clientWidth),
    true,
    'the content area scrolls sideways',
  );
  await page.screenshot({ path: path.join(shots, 'help-ar.png') });
  assert.deepEqual(page.errors, []);
});
