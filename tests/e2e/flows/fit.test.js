// Every screen fits its window, in French, Arabic and English, at the default
// 1280 × 800 window and at the 1000 × 700 minimum, over a real shop's values:
// six- and seven-digit amounts, a long supplier name, long e-mails, a client
// named in Arabic, one document of each kind and a due cheque. On each screen:
// no control lies outside the window or outside its card; at 1000 × 700 a
// table wider than its card may scroll sideways, inside the card and with a
// scroll bar in view; nothing scrolls sideways at 1280 × 800; amounts,
// document numbers and dates stay on one line, and an amount with its "Dhs"
// stays inside its tile, panel and card; a word of a table breaks only
// when it alone is wider than its cell, and never in a table that scrolls,
// whose name columns keep a readable width; no text and no placeholder is cut.
// The due-cheque notice shown at login keeps its date whole, the dashboard's
// four tiles stand four to a row from 1440 px, and a name typed by the user
// keeps its own direction inside a confirmation. One browser and one page for
// the whole table; screenshots fit-<screen>-<lang>-<width>.png go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, defaultCredentials, execute, loggedInPage, shots } from '../lib/shop.js';

let bridge;
let browser;
let page;
let ids;

// IPC calls still running: a screen is settled when none is left.
const inFlight = new Set();

// The values of a real shop, which a small fixture would not show: a supplier
// name of some forty characters, long e-mails, a client named in Arabic, a
// client owing six-digit amounts, a stock and documents worth seven digits.
const SUPPLIER = 'Atlas Distribution Maroc SARL — Grossiste';
const ARABIC_CLIENT = 'بقالة النور للمواد الغذائية';

async function seed() {
  const line = (description, quantity, unit_price) => ({
    description,
    quantity,
    unit_price,
    amount: Math.round(quantity * unit_price * 100) / 100,
  });
  const supplier = (
    await execute(
      page,
      `INSERT INTO suppliers (name, contact_person, phone, email)
       VALUES ($1, 'Karim Alaoui', '0522 11 22 33', 'commandes.grossiste@atlas-distribution-maroc.ma')`,
      [SUPPLIER],
    )
  ).lastInsertId;
  await execute(
    page,
    `INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id)
     VALUES ('Thé vert Gunpowder Sultan 500 g', 'TV-GP-500', 4000, 10, 1259.9, 980, $1),
            ('Huile d''olive extra vierge 1 L', 'HO-1L', 3, 5, 86.5, 61, $1),
            ('Sucre en morceaux 1 kg', 'SU-1K', 0, 20, 12.75, 9.5, $1)`,
    [supplier],
  );
  const client = (
    await execute(
      page,
      `INSERT INTO clients (name, phone, email, address, total_amount, paid_amount, payment_method, added_date)
       VALUES ('Épicerie Amal', '0661 00 00 01', 'amal.bennani@epicerie-amal-fes.ma', '5 avenue Hassan II, Fès',
               246913.56, 123456.78, 'espèce', '2026-01-15'),
              ($1, '0661 00 00 02', 'contact@baqala-annour-casablanca.ma', 'شارع محمد الخامس، الدار البيضاء',
               358642.1, 234185.32, 'virement bancaire', '2026-01-16')`,
      [ARABIC_CLIENT],
    )
  ).lastInsertId;
  const lines = JSON.stringify([
    line('Thé vert Gunpowder Sultan 500 g', 980, 1259.9),
    line('Huile d’olive extra vierge 1 L', 1000, 83.89),
  ]);
  const total = 1234702 + 83890;
  const invoice = (
    await execute(
      page,
      `INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount)
       VALUES ('FA-2026-001', $1, '2026-01-20', '2026-02-04', 'pending', $2, $3)`,
      [client, lines, total],
    )
  ).lastInsertId;
  const quote = (
    await execute(
      page,
      `INSERT INTO quotes (quote_number, client_id, issue_date, valid_until, status, line_items, total_amount)
       VALUES ('DEV-2026-001', $1, '2026-01-10', '2026-02-09', 'pending', $2, $3)`,
      [client, lines, total],
    )
  ).lastInsertId;
  const note = (
    await execute(
      page,
      `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
       VALUES ('BL-2026-001', $1, '2026-01-18', 'delivered', $2, $3)`,
      [client, lines, total],
    )
  ).lastInsertId;
  await execute(
    page,
    `INSERT INTO cheques (client_id, supplier_id, cheque_number, amount, date, status, payment_delay_days)
     VALUES ($1, $2, 'CH-0042317', 126050.5, '2026-01-05', 'en attente', 10)`,
    [client, supplier],
  );
  await execute(
    page,
    `INSERT INTO client_payments (client_id, amount, date, method) VALUES ($1, 123456.78, '2026-01-25', 'espèce')`,
    [client],
  );
  return { client, invoice, quote, note };
}

const routes = () => [
  ['dashboard', '/'],
  ['inventory', '/inventory'],
  ['products', '/products'],
  ['cart', '/cart'],
  ['checkout', '/checkout'],
  ['clients', '/clients'],
  ['client', `/clients/${ids.client}`],
  ['client-payments', `/clients/${ids.client}/payments`],
  ['cheques', '/cheques'],
  ['suppliers', '/suppliers'],
  ['alerts', '/alerts'],
  ['reports', '/reports'],
  ['invoices', '/invoices'],
  ['invoice-new', '/invoices/new'],
  ['invoice', `/invoices/${ids.invoice}`],
  ['quotes', '/devis'],
  ['quote-new', '/devis/new'],
  ['quote', `/devis/${ids.quote}`],
  ['delivery-notes', '/bons-livraison'],
  ['delivery-note-new', '/bons-livraison/new'],
  ['delivery-note', `/bons-livraison/${ids.note}`],
  ['business-info', '/invoice-settings'],
  ['settings', '/settings'],
  ['help', '/help'],
  ['about', '/about'],
];

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  // Scroll bars take their room, as in the desktop window.
  browser = await launchBrowser({ ignoreDefaultArgs: ['--hide-scrollbars'] });
  page = await loggedInPage(browser, bridge);
  // Figures that count up show their final value at once, as they are measured.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const ipc = (r) => new URL(r.url()).pathname.startsWith('/__ipc/');
  page.on('request', (r) => ipc(r) && inFlight.add(r));
  page.on('requestfinished', (r) => inFlight.delete(r));
  page.on('requestfailed', (r) => inFlight.delete(r));
  ids = await seed();
  // A thing in the cart, so the cart and the checkout show their lines.
  await page.click('aside a[href="#/products"]');
  await page.locator('[data-screen="catalogue"] button.cat-add').first().click();
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

/** Waits until the screen of the route is drawn and has its rows: no IPC call left, no spinner. */
async function settle(route) {
  await page.evaluate((r) => {
    window.location.hash = `#${r}`;
  }, route);
  await page.waitForFunction(() => {
    const screen = document.querySelector('main [data-screen]');
    return screen && screen.childElementCount > 0 && !document.querySelector('main .animate-spin');
  });
  // A few quiet frames in a row; a call left hanging holds the screen back a moment, not for ever.
  for (let quiet = 0, frames = 0; quiet < 3 && frames < 300; frames++) {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    quiet = inFlight.size === 0 ? quiet + 1 : 0;
  }
  await clearToasts(page);
}

/**
 * What does not fit on the page as it is drawn. `roomy` is the default
 * window: nothing may scroll sideways there.
 */
function misfits({ roomy, notice = false }) {
  const out = [];
  const viewport = document.documentElement.clientWidth;
  const name = (el) => {
    const cls = typeof el.className === 'string' ? el.className.split(/\s+/).slice(0, 3).join('.') : '';
    const label = (el.getAttribute('aria-label') || el.getAttribute('title') || el.textContent || el.placeholder || '')
      .replace(/[\u2066-\u2069]/g, '')
      .trim()
      .slice(0, 40);
    return `${el.tagName.toLowerCase()}${cls ? `.${cls}` : ''} «${label}»`;
  };
  const shown = (el) => {
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
  };
  const scrollsSideways = (el) => {
    const ox = getComputedStyle(el).overflowX;
    return (ox === 'auto' || ox === 'scroll') && el.scrollWidth > el.clientWidth + 1;
  };
  // The bar of a sideways scroller takes room under its content when drawn.
  const barShown = (el) => {
    const cs = getComputedStyle(el);
    return el.offsetHeight - el.clientHeight - parseFloat(cs.borderTopWidth) - parseFloat(cs.borderBottomWidth) >= 6;
  };
  const frame = document.querySelector('main.app-content');
  // The range of the `length` characters at `index` of the text of `el`, over its text nodes.
  const rangeOf = (el, index, length) => {
    const range = document.createRange();
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    let at = 0;
    let started = false;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const end = at + node.data.length;
      if (!started && index < end) {
        range.setStart(node, index - at);
        started = true;
      }
      if (started && index + length <= end) {
        range.setEnd(node, index + length - at);
        break;
      }
      at = end;
    }
    return range;
  };
  // The deepest elements of `scope` whose text holds a match of `pattern`, with each match.
  const matchesIn = (scope, pattern) => {
    const found = [];
    for (const el of document.querySelectorAll(scope)) {
      const text = el.textContent;
      if (!text || text.length > 300 || !shown(el)) continue;
      for (const m of text.matchAll(pattern)) {
        if (![...el.children].some((child) => child.textContent.includes(m[0]))) found.push([el, m]);
      }
    }
    return found;
  };

  // An amount, a document number or a date stays on one line, on a screen, in a dialog or in a toast.
  const whole = [
    /-?\d{1,3}(?:\u202f\d{3})*,\d{2} Dhs/g,
    /\b[A-Z]{2,3}-\d{4}-\d{3,}\b/g,
    /\b\d{2} [^\s\d]{3,5} \d{4}\b/g,
    /\b\d{4}-\d{2}-\d{2}\b/g,
  ];
  const scope = notice ? '[role="status"] *' : 'main *, [role="dialog"] *, [role="status"] *';
  for (const pattern of whole) {
    for (const [el, m] of matchesIn(scope, pattern)) {
      const range = rangeOf(el, m.index, m[0].length);
      const lines = new Set([...range.getClientRects()].filter((q) => q.width > 0).map((q) => Math.round(q.bottom)));
      if (lines.size > 1) out.push(`breaks inside «${m[0]}»: ${name(el)}`);
    }
  }
  // A notice is looked at over a screen still loading: the notice alone.
  if (notice) return [...new Set(out)];

  // The page and its content area never scroll sideways.
  for (const el of [document.scrollingElement, frame]) {
    if (el.scrollWidth > el.clientWidth + 1)
      out.push(`the page scrolls sideways (${el.scrollWidth} > ${el.clientWidth})`);
  }
  // Inside a card, a scroller is a table too wide for it: only at the minimum size, with its bar.
  for (const el of document.querySelectorAll('main *')) {
    if (el.matches('input, textarea, select') || !scrollsSideways(el)) continue;
    if (roomy) out.push(`scrolls sideways at the default size: ${name(el)}`);
    else if (!barShown(el)) out.push(`scrolls sideways with no scroll bar: ${name(el)}`);
  }

  const controls = document.querySelectorAll(
    'a[href], button, input:not([type="hidden"]), select, textarea, [role="button"], [tabindex]:not([tabindex="-1"])',
  );
  for (const el of controls) {
    if (!shown(el) || el.closest('[aria-hidden="true"]')) continue;
    const r = el.getBoundingClientRect();
    let scroller = null;
    for (let p = el.parentElement; p && p !== frame; p = p.parentElement) {
      if (scrollsSideways(p)) {
        scroller = p;
        break;
      }
    }
    const within = scroller ?? el;
    const box = within.getBoundingClientRect();
    if (box.left < -1 || box.right > viewport + 1) out.push(`out of the window: ${name(el)}`);
    const card = within.parentElement?.closest('.card');
    if (card) {
      const c = card.getBoundingClientRect();
      if (box.left < c.left - 1 || box.right > c.right + 1) out.push(`out of its card: ${name(el)}`);
    }
  }

  // An amount, with the "Dhs" written after it, lies within every box drawn
  // around it (a tile, a panel, a card) up to the first one that scrolls or
  // clips: no figure runs over its tile's edge into the next one.
  const drawn = (el) => {
    const cs = getComputedStyle(el);
    return (
      parseFloat(cs.borderLeftWidth) > 0 ||
      parseFloat(cs.borderRightWidth) > 0 ||
      cs.boxShadow !== 'none' ||
      !/^(transparent|rgba\(.*, 0\))$/.test(cs.backgroundColor)
    );
  };
  for (const [el, m] of matchesIn('main *', /-?\d{1,3}(?:\u202f\d{3})*,\d{2}(?:\u2069?\s*Dhs)?/g)) {
    const rects = [...rangeOf(el, m.index, m[0].length).getClientRects()].filter((q) => q.width > 0);
    const amount = m[0].replace(/[\u2066-\u2069]/g, ' ').replace(/\s+/g, ' ');
    for (let p = el; p && p !== frame; p = p.parentElement) {
      if (drawn(p)) {
        const b = p.getBoundingClientRect();
        if (rects.some((q) => q.left < b.left - 1 || q.right > b.right + 1)) {
          out.push(`amount «${amount}» runs out of its box: ${name(p)}`);
          break;
        }
      }
      if (getComputedStyle(p).overflowX !== 'visible') break;
    }
  }

  // A word of a table breaks only when it alone is wider than its cell; in a
  // table that scrolls sideways anyway, a name column keeps a readable width.
  for (const cell of document.querySelectorAll('main td')) {
    if (!shown(cell)) continue;
    const cs = getComputedStyle(cell);
    const room = cell.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      // A word ends at a blank or after a hyphen, where a line may end.
      for (const m of node.data.matchAll(/[^\s\u2066-\u2069-]+-?/g)) {
        const range = document.createRange();
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const rects = [...range.getClientRects()].filter((q) => q.width > 0);
        if (new Set(rects.map((q) => Math.round(q.bottom))).size < 2) continue;
        const width = rects.reduce((sum, q) => sum + q.width, 0);
        if (width <= room + 1) out.push(`breaks inside the word «${m[0]}»: ${name(node.parentElement)}`);
      }
    }
    let scrolls = false;
    for (let p = cell.parentElement; p && p !== frame && !scrolls; p = p.parentElement) scrolls = scrollsSideways(p);
    const width = cell.getBoundingClientRect().width;
    if (scrolls && cell.querySelector('[class$="-name"], [class*="-name "]') && width < 120) {
      out.push(`name column squeezed to ${Math.round(width)} px in a table that scrolls: ${name(cell)}`);
    }
  }

  // No text cut short by an ellipsis, no placeholder cut by its field.
  for (const el of document.querySelectorAll('main *, header *, aside *')) {
    const cs = getComputedStyle(el);
    if (cs.textOverflow === 'ellipsis' && shown(el) && el.scrollWidth > el.clientWidth + 1) {
      out.push(`text cut: ${name(el)}`);
    }
  }
  const ruler = document.createElement('canvas').getContext('2d');
  for (const el of document.querySelectorAll('main input[placeholder]')) {
    if (el.value || !shown(el)) continue;
    const cs = getComputedStyle(el);
    ruler.font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
    const room = el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    if (ruler.measureText(el.placeholder).width > room + 1) out.push(`placeholder cut: ${name(el)}`);
  }
  return [...new Set(out)];
}

const sizes = [
  { width: 1280, height: 800, roomy: true },
  { width: 1000, height: 700, roomy: false },
];

/** Logs out and in again, in the language chosen: each login shows the due-cheque notice. */
async function loginAgain() {
  await page.locator('header button').last().click();
  await page.locator('[role="dialog"] button').last().click();
  await page.waitForSelector('input[name="username"]');
  await page.fill('input[name="username"]', defaultCredentials.username);
  await page.fill('input[name="password"]', defaultCredentials.password);
  await page.press('input[name="password"]', 'Enter');
  await page.waitForSelector('aside nav');
}

for (const lang of ['fr', 'ar', 'en']) {
  test(`every screen fits at 1280 × 800 and at 1000 × 700 in ${lang}`, async () => {
    await page.selectOption('header select.lang-select', lang);
    await page.waitForFunction((l) => document.documentElement.lang === l, lang);
    const faults = [];
    for (const { width, height, roomy } of sizes) {
      await page.setViewportSize({ width, height });
      await loginAgain();
      await page.waitForSelector('[role="status"][data-kind="error"]');
      for (const fault of await page.evaluate(misfits, { roomy, notice: true })) {
        faults.push(`due-cheque notice ${width}: ${fault}`);
      }
      await page.screenshot({ path: path.join(shots, `fit-due-notice-${lang}-${width}.png`) });
      await clearToasts(page);
      for (const [screen, route] of routes()) {
        await settle(route);
        for (const fault of await page.evaluate(misfits, { roomy })) faults.push(`${screen} ${width}: ${fault}`);
        await clearToasts(page);
        await page.screenshot({ path: path.join(shots, `fit-${screen}-${lang}-${width}.png`) });
      }
    }
    assert.deepEqual(faults, []);
    assert.deepEqual(page.errors, []);
  });

  test(`a supplier's name keeps its own direction inside its delete confirmation in ${lang}`, async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await settle('/suppliers');
    // The card's second button deletes.
    await page.locator('.sup-card', { hasText: SUPPLIER }).locator('button').nth(1).click();
    const message = await page.locator('[role="dialog"] p').first().textContent();
    await page.screenshot({ path: path.join(shots, `fit-supplier-delete-${lang}.png`) });
    await page.click('[role="dialog"] button[aria-label="Fermer"]');
    assert.ok(message.includes(`\u2068${SUPPLIER}\u2069`), message);
  });
}

test('the dashboard puts its four tiles two to a row at 1280 px and four to a row from 1440 px', async () => {
  await page.selectOption('header select.lang-select', 'fr');
  const rows = {};
  const faults = [];
  for (const width of [1280, 1440, 1920]) {
    await page.setViewportSize({ width, height: 900 });
    await settle('/');
    rows[width] = await page.$$eval(
      '.dash-tiles > *',
      (tiles) => new Set(tiles.map((tile) => Math.round(tile.getBoundingClientRect().top))).size,
    );
    for (const fault of await page.evaluate(misfits, { roomy: true })) faults.push(`dashboard ${width}: ${fault}`);
    await page.screenshot({ path: path.join(shots, `fit-dashboard-fr-${width}.png`) });
  }
  assert.deepEqual(rows, { 1280: 2, 1440: 1, 1920: 1 });
  assert.deepEqual(faults, []);
});
