// The logged-in frame through the real host: after the login the dashboard
// entry is lit, the window's close request asks before closing, and Arabic
// mirrors the frame. Screenshots of the frame in French and in Arabic go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { execute } from '../lib/shop.js';

const shots = path.join(repoRoot, 'build', 'screenshots');
const defaults = JSON.parse(readFileSync(path.join(repoRoot, 'config', 'default-credentials.json'), 'utf8'));

let bridge;
let browser;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  // Headless Chromium hides every scroll bar unless told otherwise.
  browser = await launchBrowser({ ignoreDefaultArgs: ['--hide-scrollbars'] });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(bridge.url);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

const litEntries = () =>
  page.$$eval('aside a[aria-current="page"]', (links) =>
    links.map((a) => [a.textContent.trim(), a.getAttribute('href')]),
  );
// The router draws the lit entry a moment after the address changes.
const litAt = (href) =>
  page.waitForFunction(
    (h) =>
      [...document.querySelectorAll('aside a[aria-current="page"]')].map((a) => a.getAttribute('href')).join() === h,
    href,
  );
const box = (selector) => page.$eval(selector, (el) => el.getBoundingClientRect().toJSON());
const dialogText = () => page.$eval('[role="dialog"]', (d) => d.textContent);

test('after the login the frame shows with the dashboard entry lit', async () => {
  await page.fill('input[name="username"]', defaults.username);
  await page.fill('input[name="password"]', defaults.password);
  await page.press('input[name="password"]', 'Enter');
  await page.waitForSelector('aside nav');

  assert.deepEqual(await litEntries(), [['Tableau de bord', '#/']]);
  const header = await page.$$eval('header a', (links) => links.map((a) => a.textContent.trim()));
  assert.deepEqual(header, ['Paramètres', 'Aide', 'À propos']);
  await page.waitForFunction(() => /^v\d/.test(document.querySelector('[data-version]')?.textContent ?? ''));

  // French: the sidebar stands at the left, the header's items at the right.
  const aside = await box('aside');
  const content = await box('main');
  const logout = await box('header button');
  assert.equal(aside.x, 0);
  assert.equal(aside.width, 256);
  assert.ok(content.x >= aside.width);
  assert.ok(logout.right > 1280 - 40, `logout at ${logout.right}`);

  await page.screenshot({ path: path.join(shots, 'frame-fr.png') });

  await page.click('aside a[href="#/clients"]');
  await page.waitForFunction(() => location.hash === '#/clients');
  await litAt('#/clients');
  assert.deepEqual(await litEntries(), [['Clients', '#/clients']]);
  await page.click('aside a[href="#/"]');
  await page.waitForFunction(() => location.hash === '#/');
  await litAt('#/');
  assert.deepEqual(await litEntries(), [['Tableau de bord', '#/']]);
  await page.mouse.move(640, 400);
  assert.deepEqual(page.errors, []);
});

/** The content area's scroll position, and whether the screen's first block below its header starts in view. */
const contentPlace = () =>
  page.$eval('main', (main) => {
    const header = main.querySelector('.page-header');
    const first = header?.nextElementSibling ?? header?.parentElement.nextElementSibling;
    const area = main.getBoundingClientRect();
    const top = first?.getBoundingClientRect().top;
    return { scrollTop: main.scrollTop, firstInView: top !== undefined && top >= area.top && top < area.bottom };
  });
const atEnd = () => page.$eval('main', (m) => m.scrollHeight - m.clientHeight - m.scrollTop < 2);
const scrollToEnd = () =>
  page.$eval('main', (m) => {
    m.scrollTop = m.scrollHeight;
    return m.scrollTop > 0;
  });
/** Follows a link and waits for the screen whose title it is. */
async function open(link, title) {
  await page.click(link);
  await page.waitForFunction((t) => document.querySelector('main .page-header h1')?.textContent === t, title);
}

test('a screen opened from the sidebar or the header starts at its top; back to the list finds its place', async () => {
  const names = Array.from({ length: 40 }, (_, i) => `('Client ${String(i + 1).padStart(2, '0')}', '06000000${i}')`);
  await execute(page, `INSERT INTO clients (name, phone) VALUES ${names.join(', ')}`);
  await open('aside a[href="#/clients"]', 'Clients');
  await page.waitForFunction(() => document.querySelectorAll('main tbody tr').length >= 40);
  assert.equal(await scrollToEnd(), true);

  await open('header a[href="#/settings"]', 'Paramètres');
  assert.deepEqual(await contentPlace(), { scrollTop: 0, firstInView: true });

  // Back in the history: the list where it was left, once its rows are read.
  await page.goBack();
  await page.waitForFunction(() => location.hash === '#/clients');
  await page.waitForFunction(() => {
    const m = document.querySelector('main');
    return m.scrollTop > 0 && m.scrollHeight - m.clientHeight - m.scrollTop < 2;
  });

  await open('header a[href="#/help"]', 'Aide');
  assert.deepEqual(await contentPlace(), { scrollTop: 0, firstInView: true });
  assert.equal(await scrollToEnd(), true);
  assert.equal(await atEnd(), true);
  await open('aside a[href="#/clients"]', 'Clients');
  await page.waitForFunction(() => document.querySelectorAll('main tbody tr').length >= 40);
  assert.deepEqual(await contentPlace(), { scrollTop: 0, firstInView: true });

  // Addresses set by hand open their screens at the top as well.
  const goTo = async (hash, title) => {
    await page.evaluate((h) => (location.hash = h), hash);
    await page.waitForFunction((t) => document.querySelector('main .page-header h1')?.textContent === t, title);
  };
  assert.equal(await scrollToEnd(), true);
  await goTo('#/help', 'Aide');
  assert.deepEqual(await contentPlace(), { scrollTop: 0, firstInView: true });
  assert.equal(await scrollToEnd(), true);
  await goTo('#/settings', 'Paramètres');
  assert.deepEqual(await contentPlace(), { scrollTop: 0, firstInView: true });
  await open('aside a[href="#/"]', 'Tableau de bord');
  assert.deepEqual(page.errors, []);
});

test('a close request asks first: Cancel keeps the window, and the question is drawn in front', async () => {
  await bridge.control('close');
  await page.waitForSelector('[role="dialog"]');
  assert.match(await dialogText(), /Quitter Tavrune Manager/);
  assert.match(await dialogText(), /Voulez-vous vraiment quitter l’application \?/);
  await page.screenshot({ path: path.join(shots, 'frame-quit-fr.png') });

  await page.click('[role="dialog"] button:has-text("Annuler")');
  await page.waitForSelector('[role="dialog"]', { state: 'detached' });
  assert.equal(bridge.running(), true);

  // Escape cancels too.
  await bridge.control('close');
  await page.waitForSelector('[role="dialog"]');
  await page.keyboard.press('Escape');
  await page.waitForSelector('[role="dialog"]', { state: 'detached' });
  assert.equal(bridge.running(), true);
});

test('scroll bars show only on the element under the pointer, 10 px wide', async () => {
  await page.setViewportSize({ width: 1280, height: 480 });
  const bar = () => page.$eval('aside nav', (nav) => nav.offsetWidth - nav.clientWidth);
  assert.ok(await page.$eval('aside nav', (nav) => nav.scrollHeight > nav.clientHeight + 1));
  await page.mouse.move(640, 300);
  assert.equal(await bar(), 0);
  await page.hover('aside nav');
  await page.waitForFunction(() => document.querySelector('aside nav').classList.contains('is-scrolling'));
  assert.equal(await bar(), 10);
  await page.mouse.move(640, 300);
  await page.waitForFunction(() => !document.querySelector('aside nav').classList.contains('is-scrolling'));
  assert.equal(await bar(), 0);
  await page.setViewportSize({ width: 1280, height: 800 });
});

test('printing puts only the document sheet on the paper, at the top-left corner', async () => {
  // A stand-in for a document screen: a page header, a toolbar and the sheet.
  await page.evaluate(() => {
    const main = document.querySelector('main');
    main.insertAdjacentHTML(
      'beforeend',
      '<div id="print-probe"><div class="page-header">Facture</div><div class="no-print">Imprimer</div>' +
        '<div style="padding:40px"><div class="doc"><div class="sheet" style="max-width:600px;margin:24px;border:1px solid">FA-2026-001</div></div></div></div>',
    );
  });
  await page.emulateMedia({ media: 'print' });
  const printed = await page.evaluate(() => {
    const shown = (el) => getComputedStyle(el).display !== 'none' && getComputedStyle(el).visibility === 'visible';
    const doc = document.querySelector('.doc').getBoundingClientRect();
    const sheet = getComputedStyle(document.querySelector('.sheet'));
    return {
      frame: ['header', 'aside', 'nav', '.page-header', '.no-print'].map((s) => shown(document.querySelector(s))),
      main: getComputedStyle(document.querySelector('main')).visibility,
      // The full width of an A4 page's content box: 210 mm less the 8 mm side margins.
      doc: [doc.left, doc.top, Math.round((doc.width * 25.4) / 96)],
      sheet: [sheet.maxWidth, sheet.marginLeft, sheet.borderTopWidth, shown(document.querySelector('.sheet'))],
    };
  });
  await page.emulateMedia({ media: 'screen' });
  await page.evaluate(() => document.getElementById('print-probe').remove());
  assert.deepEqual(printed, {
    frame: [false, false, false, false, false],
    main: 'hidden',
    doc: [0, 0, 194],
    sheet: ['none', '0px', '0px', true],
  });
});

test('in Arabic the sidebar stands on the right, in the Cairo face', async () => {
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  await litAt('#/');
  assert.deepEqual(await litEntries(), [['لوحة القيادة', '#/']]);

  const aside = await box('aside');
  const content = await box('main');
  const logout = await box('header button');
  assert.equal(aside.right, 1280);
  assert.ok(content.right <= aside.x);
  assert.ok(logout.x < 40, `logout at ${logout.x}`);

  const font = await page.evaluate(async () => {
    await document.fonts.ready;
    await document.fonts.load('16px Cairo', 'لوحة');
    return {
      family: getComputedStyle(document.body).fontFamily,
      loaded: document.fonts.check('16px Cairo', 'لوحة'),
      files: performance
        .getEntriesByType('resource')
        .map((e) => new URL(e.name).pathname)
        .filter((p) => p.startsWith('/fonts/')),
    };
  });
  assert.match(font.family, /^Cairo,/);
  assert.equal(font.loaded, true);
  // The Arabic letters come from the TrueType file.
  assert.ok(font.files.includes('/fonts/Cairo-Regular.ttf'), font.files.join());
  await page.screenshot({ path: path.join(shots, 'frame-ar.png') });
  assert.deepEqual(page.errors, []);
});

test('a typed value keeps its own direction in a form of the other direction, aligned to the language', async () => {
  // An empty field shows its placeholder in the language's direction; what is typed takes its own.
  await page.click('aside a[href="#/clients"]');
  const search = page.locator('input[name="cli-search"]');
  const searchLayout = () =>
    search.evaluate((f) => `${getComputedStyle(f).direction} ${getComputedStyle(f).textAlign}`);
  assert.equal(await searchLayout(), 'rtl right');
  await search.fill('client.01@atlas.ma');
  assert.equal(await searchLayout(), 'ltr right');
  await search.fill('أمينة');
  assert.equal(await searchLayout(), 'rtl right');
  await search.fill('');

  await page.click('aside a[href="#/invoice-settings"]');
  await page.waitForSelector('input[name="capital"]');
  const values = {
    capital: '2 000 000 Dhs',
    email: 'direction.commerciale@materiaux-souss-massa.ma',
    phone: '+212 5 28 00 00 00',
    address: '12 زنقة الشرابليين، فاس المدينة',
    city: 'فاس',
  };
  for (const [name, value] of Object.entries(values)) await page.fill(`input[name="${name}"]`, value);
  await page.fill('textarea[name="payment_terms"]', 'الدفع عند التسليم.');
  await page.fill('input[name="website"]', '');
  const layout = () =>
    page.$$eval('main :is(input[name], textarea[name])', (fields) =>
      Object.fromEntries(
        fields
          .filter((f) => f.type !== 'file')
          .map((f) => [f.name, `${getComputedStyle(f).direction} ${getComputedStyle(f).textAlign}`]),
      ),
    );
  // Arabic: Latin values and figures in their own order, Arabic right to left, all aligned right.
  const ar = await layout();
  assert.deepEqual(
    [ar.capital, ar.email, ar.phone, ar.address, ar.city, ar.payment_terms],
    ['ltr right', 'ltr right', 'ltr right', 'rtl right', 'rtl right', 'rtl right'],
  );
  assert.equal(ar.website.split(' ')[1], 'right');
  await page.$eval('input[name="capital"]', (el) => el.scrollIntoView({ block: 'center' }));
  await page.screenshot({ path: path.join(shots, 'business-info-directions-ar.png') });

  // French: the Arabic address right to left inside the left-aligned form.
  await page.selectOption('header select.lang-select', 'fr');
  await page.waitForFunction(() => document.documentElement.dir === 'ltr');
  const fr = await layout();
  assert.deepEqual([fr.capital, fr.address, fr.payment_terms], ['ltr left', 'rtl left', 'rtl left']);
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.deepEqual(page.errors, []);
});

test('confirming the close request closes the window and ends the program', async () => {
  await bridge.control('close');
  await page.waitForSelector('[role="dialog"]');
  assert.match(await dialogText(), /الخروج من Tavrune Manager/);
  await page.click('[role="dialog"] button:has-text("خروج")');
  assert.deepEqual(await bridge.exited, { code: 0, signal: null });
});
