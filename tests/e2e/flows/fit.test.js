// Every screen fits its window, in French, Arabic and English, at the default
// 1280 × 800 window and at the 1000 × 700 minimum, over the longest values a
// shop holds (see the seed below), with the cart full and the pickers open.
// On each screen: no control lies outside the window or outside its card;
// nothing scrolls sideways at 1280 × 800; at 1000 × 700 a table wider than
// its card may scroll sideways, inside the card, with its scroll bar shown
// and no taller than the content area, so the bar is in view with the rows;
// amounts, document numbers and dates stay on one line, and an amount with
// its "Dhs" stays inside its tile, panel and card; a word breaks only when it
// alone is wider than its panel, and a table that scrolls keeps its name
// columns readable; a text cut by an ellipsis has its whole text in its
// tooltip; no placeholder is cut. The due-cheque notice shown at login keeps
// its date whole, the dashboard's four tiles stand four to a row from
// 1440 px, and a name typed by the user keeps its own direction inside a
// confirmation. One browser and one page for the whole table; screenshots
// fit-<screen>-<lang>-<width>.png go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, defaultCredentials, execute, loggedInPage, select, shots } from '../lib/shop.js';

let bridge;
let browser;
let page;
let ids;

// IPC calls still running: a screen is settled when none is left.
const inFlight = new Set();

// The longest values a real shop holds, in every field a screen shows: names
// of 60 characters in French and in Arabic (products, clients, suppliers),
// e-mails of 60 and more, a business name of 90, long phones, amounts up to
// 99 999 999,99 Dhs (prices, stock values, totals, balances, cheques, a
// month's revenue), every status of every document, documents with and
// without each optional part (frozen identities, a discount, a note, the
// delivery note an invoice was made from), and the
// values a building-materials shop showed: a 45-character client name with
// a 62-character e-mail, seven-digit totals, months of 4 128 965,00 sold for
// a margin of 811 535,00.
const NAMES = {
  drill: 'Perceuse-visseuse professionnelle sans fil 18 V avec coffret',
  tiles: 'Carrelage grès cérame rectifié effet marbre Calacatta 60x120',
  mixer: 'خلّاط إسمنت كهربائي احترافي بسعة مائة وأربعين لترا مع عجلتين',
  builder: 'Entreprise Générale du Bâtiment et Travaux Publics de Settat',
  arabicClient: 'شركة الأطلس الكبير للبناء والأشغال العمومية والتجهيز بأكادير',
  settledClient: 'Coopérative d’Habitat Al Amal des Fonctionnaires de Tafraout',
  hardware: 'Compagnie Chérifienne des Quincailleries Professionnelles SA',
  arabicSupplier: 'الشركة المغربية لتوزيع مواد البناء والعقاقير والأدوات الصحية',
  business: 'Société Marocaine de Négoce des Matériaux de Construction et d’Aménagement Souss Massa SNC',
  email: 'commandes.professionnelles.chantier@materiaux-souss-massa.ma',
};
for (const [key, text] of Object.entries(NAMES)) {
  assert.equal([...text].length, key === 'business' ? 90 : 60, key);
}
const SUPPLIER = 'Atlas Matériaux Maroc — Direction Régionale Sud';
const BUILDER_CLIENT = 'Société Immobilière Al Boustane Agadir Sud SA';
const BUILDER_EMAIL = 'direction.achats.chantiers@immobiliere-alboustane-agadir.co.ma';
const PHONE = '+212 5 28 82 14 67 / +212 6 61 23 45 67';
const MAX = 99999999.99;
const TERMS = 'Paiement à 60 jours fin de mois par chèque certifié ou virement bancaire.';

/** The calendar date `days` from today (UTC), as stored. */
const day = (days) => new Date(Date.now() + days * 86400000).toISOString().slice(0, 10);
/** The 5th of the month `back` months before this one, as stored. */
const monthDay = (back) => {
  const now = new Date();
  return new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - back, 5)).toISOString().slice(0, 10);
};

async function seed() {
  const insert = async (query, values = []) => (await execute(page, query, values)).lastInsertId;
  const line = (article_id, description, quantity, unit_price, article_purchase_price) => ({
    article_id,
    article_name: description,
    description,
    quantity,
    unit_price,
    amount: Math.round(quantity * unit_price * 100) / 100,
    ...(article_purchase_price === undefined ? {} : { article_purchase_price }),
  });
  const year = new Date().getUTCFullYear();

  // The business, every field filled at its longest.
  await insert(
    `INSERT INTO business_info (name, address, phone, email, tax_id) VALUES ($1, $2, $3, $4, '001234567000089')`,
    [NAMES.business, '12 زنقة الشرابليين، فاس المدينة، الطابق الثالث، المكتب رقم 27', PHONE, NAMES.email],
  );
  await insert(
    `INSERT INTO business_extra (ice, cinss, legal_form, capital, city, rib, website, payment_terms)
     VALUES ('001234567000089', '8765432', 'Société en nom collectif', '2 000 000 Dhs', 'Agadir',
             '011 780 0000123456789012 34', 'https://www.materiaux-souss-massa-negoce.ma',
             $1)`,
    [TERMS],
  );
  await insert(`INSERT INTO company_info (patente, rc) VALUES ('48123456', 'RC Agadir 45 678')`);
  await insert(`INSERT INTO business_tva (tva_rate) VALUES (20)`);

  const supplier = (name, email) =>
    insert(`INSERT INTO suppliers (name, contact_person, phone, email) VALUES ($1, $2, $3, $4)`, [
      name,
      'Karim Alaoui Ben Abdellah',
      PHONE,
      email,
    ]);
  const atlas = await supplier(SUPPLIER, 'approvisionnement.region.sud@atlas-materiaux-maroc.ma');
  const hardware = await supplier(NAMES.hardware, NAMES.email);
  const arabicSupplier = await supplier(NAMES.arabicSupplier, 'contact@maghribiya-tawzi3-mawad-albinaa.ma');

  const product = (name, sku, quantity, reorder, price, purchase, supplierId) =>
    insert(
      `INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id)
       VALUES ($1, $2, $3, $4, $5, $6, $7)`,
      [name, sku, quantity, reorder, price, purchase, supplierId],
    );
  // A product worth the largest amount, low; one of 4 000 units worth nearly as
  // much; one low, one out of stock, one without supplier or purchase price.
  const drill = await product(NAMES.drill, 'PRO-PERC-18V-COFFRET-2026', 1, 5, MAX, 88888888.88, atlas);
  const mixer = await product(NAMES.mixer, 'BTP-MALAX-140L-ROUES', 4000, 10, 24999.99, 19999.99, arabicSupplier);
  const tiles = await product(NAMES.tiles, 'CAR-GRES-CAL-60120', 2, 20, 1259.9, 980, hardware);
  const cement = await product('Ciment CPJ 45 sac de 50 kg', 'CIM-CPJ45-50', 0, 100, 85.5, 61, atlas);
  await product('Sable de rivière lavé 0/4 (m³)', 'SAB-RIV-04', 350, 10, 285, null, null);
  // A shop's ordinary stock behind them: a table longer than the window.
  await insert(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
     INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id)
     SELECT 'Vis à bois tête fraisée 5 x ' || (20 + i) || ' mm (boîte de 200)', 'VIS-5-' || (20 + i), 120, 10, 48.5, 31, $1
     FROM n`,
    [hardware],
  );
  for (const [item, change, date] of [
    [drill, 3, monthDay(2)],
    [drill, -2, monthDay(1)],
    [mixer, 4000, monthDay(3)],
    [tiles, -18, monthDay(1)],
    [cement, 120, monthDay(2)],
    [cement, -120, day(0)],
  ]) {
    await insert(
      `INSERT INTO stock_movements (item_id, quantity_change, movement_type, date) VALUES ($1, $2, $3, $4)`,
      [item, change, change > 0 ? 'restock' : 'sale', date],
    );
  }

  const client = (name, email, address, total, paid) =>
    insert(
      `INSERT INTO clients (name, phone, email, address, total_amount, paid_amount, payment_method, added_date)
       VALUES ($1, $2, $3, $4, $5, $6, 'virement bancaire', $7)`,
      [name, PHONE, email, address, total, paid, monthDay(6)],
    );
  const builder = await client(
    NAMES.builder,
    NAMES.email,
    'Lot 1247, zone industrielle Sidi Ghanem, route de Safi',
    MAX,
    12345678.9,
  );
  const arabicClient = await client(
    NAMES.arabicClient,
    'tasyir@atlas-alkabir-lilbinaa-walashghal.ma',
    'شارع محمد الخامس، عمارة 14، الدار البيضاء',
    4128965,
    811535,
  );
  const builderClient = await client(BUILDER_CLIENT, BUILDER_EMAIL, 'Avenue Hassan II, Agadir', 1722558.53, 0);
  // A client who paid the largest amount in full, with the date it was settled.
  const settledClient = await client(NAMES.settledClient, BUILDER_EMAIL, 'Avenue Mohammed V, Tafraout', MAX, MAX);
  await insert(`UPDATE clients SET paid_date = $1 WHERE id = $2`, [day(-1), settledClient]);
  await insert(`INSERT INTO client_payments (client_id, amount, date, method) VALUES ($1, $2, $3, 'chèque')`, [
    builder,
    12345678.9,
    monthDay(1),
  ]);

  const company = JSON.stringify({
    name: NAMES.business,
    tax_id: '001234567000089',
    companyId: 1,
    address: '12 زنقة الشرابليين، فاس المدينة، الطابق الثالث، المكتب رقم 27',
    phone: PHONE,
    email: NAMES.email,
    patente: '48123456',
    rc: 'RC Agadir 45 678',
    logo: '',
    ice: '001234567000089',
    cinss: '8765432',
    legal_form: 'Société en nom collectif',
    capital: '2 000 000 Dhs',
    city: 'Agadir',
    rib: '011 780 0000123456789012 34',
    website: 'https://www.materiaux-souss-massa-negoce.ma',
    payment_terms: TERMS,
    tva_rate: 20,
  });
  const clientCopy = (id, name, email) =>
    JSON.stringify({
      id,
      name,
      address: 'Lot 1247, zone industrielle Sidi Ghanem',
      phone: PHONE,
      email,
      ice: '002345678000067',
      if_tax: '40123456',
    });
  // A document's frozen identities with its payment terms, and its discount.
  const optionalParts = async (kind, id, client, terms, [type, value, amount]) => {
    await insert(
      `INSERT INTO ${kind}_meta (${kind}_id, company_json, client_json, payment_terms) VALUES ($1, $2, $3, $4)`,
      [id, company, client, terms],
    );
    await insert(
      `INSERT INTO ${kind}_remise (${kind}_id, remise_type, remise_value, remise_amount) VALUES ($1, $2, $3, $4)`,
      [id, type, value, amount],
    );
  };
  // Lines of the largest amount, of a busy month (4 128 965,00 sold, 811 535,00 margin), and of a product sold without a known cost.
  const maxLines = JSON.stringify([line(drill, NAMES.drill, 1, MAX, 88888888.88)]);
  const monthLines = JSON.stringify([line(tiles, NAMES.tiles, 1, 4128965, 3317430)]);
  const costless = JSON.stringify([line(mixer, NAMES.mixer, 68.9, 24999.99)]);
  const noteLines = JSON.stringify([
    line(mixer, NAMES.mixer, 2, 24999.99, 19999.99),
    line(tiles, NAMES.tiles, 4, 1259.9, 980),
  ]);

  const note = async (number, clientId, date, status, lines, total) =>
    insert(
      `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
       VALUES ($1, $2, $3, $4, $5, $6)`,
      [number, clientId, date, status, lines, total],
    );
  const invoicedNote = await note(`BL-${year}-001`, builder, monthDay(3), 'invoiced', noteLines, 55039.58);
  const deliveredNote = await note(`BL-${year}-002`, arabicClient, monthDay(3), 'delivered', noteLines, 55039.58);
  await note(`BL-${year}-003`, builderClient, day(0), 'draft', maxLines, MAX);
  await note(`BL-${year}-004`, builderClient, day(0), 'delivered', noteLines, 55039.58);

  await optionalParts(
    'delivery_note',
    deliveredNote,
    clientCopy(arabicClient, NAMES.arabicClient, NAMES.email),
    'Livraison sur chantier.',
    ['fixed', 39.58, 39.58],
  );

  const invoice = async (number, clientId, issue, due, status, lines, total, noteId = null) =>
    insert(
      `INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount, delivery_note_id)
       VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`,
      [number, clientId, issue, due, status, lines, total, noteId],
    );
  await invoice(`FA-${year}-001`, builderClient, day(-3), day(12), 'pending', costless, 1722558.53);
  const full = await invoice(`FA-${year}-002`, builder, day(0), day(15), 'paid', maxLines, MAX);
  await invoice(`FA-${year}-003`, arabicClient, monthDay(1), day(-5), 'overdue', monthLines, 4128965);
  await invoice(`FA-${year}-004`, builder, monthDay(3), day(-2), 'draft', noteLines, 55039.58, invoicedNote);
  await invoice(`FA-${year}-005`, arabicClient, monthDay(2), day(-1), 'pending', monthLines, 4128965);
  // A year's ordinary invoices after them: a list longer than the window.
  await insert(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25)
     INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount)
     SELECT 'FA-' || $1 || '-' || printf('%03d', 100 + i), $2, $3, $3, 'paid', '[]', 1234.56 * i FROM n`,
    [year, builderClient, monthDay(4)],
  );
  await optionalParts('invoice', full, clientCopy(builder, NAMES.builder, NAMES.email), TERMS, [
    'percent',
    10,
    9999999.99,
  ]);
  await insert(
    `INSERT INTO invoice_note (invoice_id, notes) VALUES ($1, 'Livraison en trois fois sur le chantier de Settat.')`,
    [full],
  );

  const quote = async (number, clientId, issue, until, status, lines, total) =>
    insert(
      `INSERT INTO quotes (quote_number, client_id, issue_date, valid_until, status, line_items, total_amount)
       VALUES ($1, $2, $3, $4, $5, $6, $7)`,
      [number, clientId, issue, until, status, lines, total],
    );
  const fullQuote = await quote(`DEV-${year}-001`, builder, day(-2), day(28), 'pending', maxLines, MAX);
  await quote(`DEV-${year}-002`, builderClient, day(-40), day(-10), 'pending', costless, 1722558.53);
  await quote(`DEV-${year}-003`, arabicClient, day(-20), day(10), 'accepted', monthLines, 4128965);
  await quote(`DEV-${year}-004`, arabicClient, day(-30), day(0), 'rejected', noteLines, 55039.58);
  await quote(`DEV-${year}-005`, builder, day(0), day(30), 'draft', noteLines, 55039.58);
  await optionalParts(
    'quote',
    fullQuote,
    clientCopy(builder, NAMES.builder, NAMES.email),
    'Offre valable trente jours.',
    ['fixed', 1000000, 1000000],
  );

  // A due cheque of the largest amount with a versement, one cashed and one refused.
  const cheque = (clientId, supplierId, number, amount, date, status, cashed = null) =>
    insert(
      `INSERT INTO cheques (client_id, supplier_id, cheque_number, amount, date, status, encaissement_date, payment_delay_days)
       VALUES ($1, $2, $3, $4, $5, $6, $7, 30)`,
      [clientId, supplierId, number, amount, date, status, cashed],
    );
  const due = await cheque(builder, atlas, 'CH-0042317', MAX, day(-40), 'en attente');
  await cheque(arabicClient, arabicSupplier, 'CH-0042318', 4128965, monthDay(1), 'encaissé', day(-20));
  await cheque(builderClient, hardware, 'CH-0042319', 1722558.53, monthDay(2), 'rejeté');
  await insert(
    `INSERT INTO cheque_payments (cheque_id, amount, date, method, note) VALUES ($1, $2, $3, 'espèce', $4)`,
    [due, 12345678.9, day(-2), 'Versement partiel remis au siège de Settat'],
  );

  return { client: builder, invoice: full, quote: fullQuote, note: deliveredNote, products: [drill, mixer, tiles] };
}

const routes = () => [
  ['dashboard', '/'],
  ['inventory', '/inventory'],
  // The product form of the dearest product, its supplier picker open.
  [
    'inventory-supplier-picker',
    '/inventory',
    async () => {
      await page
        .locator('[data-screen="inventory"] tr', { hasText: NAMES.drill })
        .locator('.inv-actions button')
        .nth(2)
        .click();
      await page.click('[data-screen="inventory"] form button[aria-haspopup="listbox"]');
      await page.waitForSelector('[data-screen="inventory"] [role="listbox"]');
    },
  ],
  ['products', '/products'],
  ['cart', '/cart'],
  ['checkout', '/checkout'],
  // The client picker open, its names and e-mails side by side.
  [
    'checkout-client-picker',
    '/checkout',
    async () => {
      await page.click('[data-screen="checkout"] button[aria-haspopup="listbox"]');
      await page.waitForSelector('[data-screen="checkout"] [role="listbox"]');
    },
  ],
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
  // Lines of long names and the largest amount in the cart, so the cart and the checkout show them.
  await page.click('aside a[href="#/products"]');
  for (const id of ids.products) {
    const sku = (await select(page, 'SELECT sku FROM inventory_items WHERE id = $1', [id]))[0].sku;
    await page.fill('input[name="cat-search"]', sku);
    await page.locator(`[data-screen="catalogue"] .cat-card[data-product-id="${id}"] button.cat-add`).click();
  }
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

/** Waits until the screen of the route is drawn and has its rows: no IPC call left, no spinner. */
async function settle(route) {
  // The screen left behind is on the page until the router has drawn the new one: wait for
  // the address to change and for two frames after it, then for the new screen's rows.
  await page.evaluate(async (r) => {
    if (window.location.hash === `#${r}`) return;
    const changed = new Promise((done) => window.addEventListener('hashchange', done, { once: true }));
    window.location.hash = `#${r}`;
    await changed;
    for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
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
  // Inside a card, a scroller is a table too wide for it: only at the minimum size, with its bar,
  // and no taller than the content area under the page's header, so that its bar is in view
  // whenever its top is, not at the foot of a long table below the fold.
  const band = document.querySelector('main .page-header')?.getBoundingClientRect().height ?? 0;
  for (const el of document.querySelectorAll('main *')) {
    if (el.matches('input, textarea, select') || !scrollsSideways(el)) continue;
    if (roomy) out.push(`scrolls sideways at the default size: ${name(el)}`);
    else if (!barShown(el)) out.push(`scrolls sideways with no scroll bar: ${name(el)}`);
    else if (el.getBoundingClientRect().height > frame.clientHeight - band + 1)
      out.push(`scrolls sideways with its bar below the fold: ${name(el)}`);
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
      // Inside a table that scrolls sideways, an amount past its edge is one scroll away.
      if (scrollsSideways(p)) break;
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

  // A word breaks only when it alone is wider than the panel it is written
  // in (its card): never a word that a line of its panel would hold, however
  // narrow the column, flex item or cell around it was squeezed.
  const lineCount = (range) =>
    new Set([...range.getClientRects()].filter((q) => q.width > 0).map((q) => Math.round(q.bottom))).size;
  const contentWidth = (el) => {
    const cs = getComputedStyle(el);
    return el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  };
  const walker = document.createTreeWalker(frame, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!parent || !node.data.trim() || !shown(parent)) continue;
    const whole = document.createRange();
    whole.selectNodeContents(node);
    if (lineCount(whole) < 2) continue;
    const panel = parent.closest('.card, .report-card, .rc-panel') ?? frame;
    const room = contentWidth(panel);
    // A word ends at a blank, or after a hyphen or a slash, where a line may end.
    for (const m of node.data.matchAll(/[^\s\u2066-\u2069/-]+[/-]?/g)) {
      const range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      if (lineCount(range) < 2) continue;
      const width = [...range.getClientRects()].reduce((sum, q) => sum + q.width, 0);
      if (width <= room + 1) out.push(`breaks inside the word «${m[0]}»: ${name(parent)}`);
    }
  }
  // In a table that scrolls sideways anyway, a name column keeps a readable width.
  for (const cell of document.querySelectorAll('main td')) {
    if (!shown(cell)) continue;
    let scrolls = false;
    for (let p = cell.parentElement; p && p !== frame && !scrolls; p = p.parentElement) scrolls = scrollsSideways(p);
    const width = cell.getBoundingClientRect().width;
    if (scrolls && cell.querySelector('[class$="-name"], [class*="-name "]') && width < 120) {
      out.push(`name column squeezed to ${Math.round(width)} px in a table that scrolls: ${name(cell)}`);
    }
  }

  // A text cut short by an ellipsis has its whole text one hover away, in
  // its own tooltip or its row's; no placeholder is cut by its field.
  for (const el of document.querySelectorAll('main *, header *, aside *')) {
    const cs = getComputedStyle(el);
    if (cs.textOverflow === 'ellipsis' && shown(el) && el.scrollWidth > el.clientWidth + 1) {
      const text = el.textContent.replace(/[\u2066-\u2069]/g, '').trim();
      const tip =
        el
          .closest('[title]')
          ?.getAttribute('title')
          .replace(/[\u2066-\u2069]/g, '') ?? '';
      if (!text || !tip.includes(text)) out.push(`text cut with no tooltip of its whole text: ${name(el)}`);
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
      for (const [screen, route, open] of routes()) {
        await settle(route);
        await open?.();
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

test('the clients and cheques lists stack columns up to 1440 px and show each apart at 1920 px', async () => {
  await page.selectOption('header select.lang-select', 'fr');
  const columns = {};
  const faults = [];
  for (const width of [1440, 1920]) {
    await page.setViewportSize({ width, height: 900 });
    for (const screen of ['clients', 'cheques']) {
      await settle(`/${screen}`);
      columns[`${screen} ${width}`] = await page.$$eval(
        'main thead th',
        (cells) => cells.filter((cell) => cell.getBoundingClientRect().width > 0).length,
      );
      for (const fault of await page.evaluate(misfits, { roomy: true })) faults.push(`${screen} ${width}: ${fault}`);
      await page.screenshot({ path: path.join(shots, `fit-${screen}-fr-${width}.png`) });
    }
  }
  assert.deepEqual(columns, { 'clients 1440': 7, 'cheques 1440': 8, 'clients 1920': 9, 'cheques 1920': 10 });
  assert.deepEqual(faults, []);
});
