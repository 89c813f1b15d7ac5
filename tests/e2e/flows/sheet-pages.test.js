// Every kind of document printed from a shop holding the longest values a real
// shop holds: a business name of 90 characters, names and addresses of 60 in
// French and in Arabic, e-mails of 60, amounts up to 99 999 999,99 Dhs, a
// logo, the legal form, capital and RIB lines, and documents with and
// without every optional part (discount, notes, delivery-note reference,
// payment terms, frozen identities). Printed to PDF at A4 (the desktop
// window's own print path is checked by tests/smoke/desktop_smoke.sh):
// - a document whose content fits a page prints on one page, none blank;
// - a 60-line invoice breaks between rows: every page that carries lines
//   carries the table's headings, every page holds something, and the totals
//   share their page with the amount in words and the payment terms;
// - laid out as printed, nothing of the sheet lies outside the page, and the
//   seller block and the document box stand side by side;
// - each value typed in Arabic keeps its own order on the French sheet.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { poppler } from '../lib/pdf.js';
import { execute, loggedInPage } from '../lib/shop.js';

let bridge;
let browser;
let page;
let tmp;

/** `text` repeated and cut to exactly `n` characters. */
const fill = (text, n) => text.repeat(Math.ceil(n / text.length)).slice(0, n);

const BUSINESS = fill("Société Marocaine de Négoce des Matériaux de Construction et d'Aménagement Souss Massa — ", 90);
const ARABIC_ADDRESS = '12 زنقة الشرابليين، فاس المدينة';
const ARABIC_DESIGNATION = 'طماطم (بالكيلو)';
const ARABIC_TERMS = 'الأداء نقدا أو بشيك عند التسليم.';
const LONGEST = {
  frenchName: fill('Établissements Benjelloun Frères pour le Commerce Général ', 60),
  arabicName: fill('شركة الأطلس الكبير للتجارة العامة والتوزيع والاستيراد ', 60),
  email: fill('direction.commerciale.', 50) + '@atlas.ma',
  address: fill('Lotissement Al Massira, lot 1245, zone industrielle Ait Melloul ', 60),
  designation: fill('Carrelage grès cérame rectifié 60x60 effet marbre blanc poli ', 60),
};
const MAX_PRICE = 99_999_999.99;
const company = {
  name: BUSINESS,
  address: ARABIC_ADDRESS,
  city: 'Aït Melloul',
  phone: '+212 528 24 00 00',
  email: LONGEST.email.slice(0, 60),
  website: 'www.negoce-materiaux-souss-massa.ma',
  ice: '001234567000089',
  cinss: '1234567',
  legal_form: 'Société à responsabilité limitée',
  capital: '2 000 000 Dhs',
  tax_id: '12345678',
  patente: '48120345',
  rc: 'RC Agadir 45217',
  rib: '011 780 0000 1234 5678 9012 34',
  // The smallest PNG image: a logo of one pixel, drawn at its frame's size.
  logo: 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  tva_rate: 20,
};
const client = {
  name: LONGEST.arabicName,
  address: ARABIC_ADDRESS,
  phone: '+212 661 00 00 00',
  email: LONGEST.email,
  ice: '002345678000091',
  if_tax: '87654321',
};

const line = (description, quantity, unitPrice) => ({
  description,
  quantity,
  unit_price: unitPrice,
  amount: Math.round(quantity * unitPrice * 100) / 100,
  article_id: 1,
});
const fewLines = [
  line(LONGEST.designation, 1, MAX_PRICE),
  line(ARABIC_DESIGNATION, 1, 12_450),
  line('Ciment CPJ 45 — sac de 50 kg', 30, 85.5),
];
// Each designation ends with its own mark (L001…), found whole in a page's text.
const mark = (i) => `L${String(i + 1).padStart(3, '0')}`;
const sixtyLines = Array.from({ length: 60 }, (_, i) =>
  line(i % 3 === 0 ? `${LONGEST.designation.slice(0, 55)} ${mark(i)}` : `Article ${mark(i)}`, 2, 1_850),
);

const KINDS = {
  invoice: {
    table: 'invoices',
    number: 'invoice_number',
    meta: 'invoice_meta',
    remise: 'invoice_remise',
    link: 'invoice_id',
    route: '/invoices',
    screen: 'invoice-sheet',
  },
  quote: {
    table: 'quotes',
    number: 'quote_number',
    meta: 'quote_meta',
    remise: 'quote_remise',
    link: 'quote_id',
    route: '/devis',
    screen: 'quote-sheet',
  },
  delivery_note: {
    table: 'delivery_notes',
    number: 'delivery_number',
    meta: 'delivery_note_meta',
    remise: 'delivery_note_remise',
    link: 'delivery_note_id',
    route: '/bons-livraison',
    screen: 'delivery-note-sheet',
  },
};

let noteId;

/** A document of `kind` with `lines`; `full` gives it every optional part. */
async function addDocument(kind, number, lines, full) {
  const k = KINDS[kind];
  const total = lines.reduce((sum, l) => sum + l.amount, 0);
  const columns = [k.number, 'client_id', 'issue_date', 'status', 'line_items', 'total_amount'];
  const values = [
    number,
    1,
    '2026-02-03',
    kind === 'delivery_note' ? 'delivered' : 'pending',
    JSON.stringify(lines),
    total,
  ];
  if (kind === 'quote') {
    columns.push('valid_until');
    values.push('2026-03-05');
  }
  if (kind === 'invoice' && full) {
    columns.push('delivery_note_id');
    values.push(noteId);
  }
  const id = (
    await execute(
      page,
      `INSERT INTO ${k.table} (${columns.join(', ')}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(', ')})`,
      values,
    )
  ).lastInsertId;
  if (full) {
    await execute(
      page,
      `INSERT INTO ${k.meta} (${k.link}, company_json, client_json, payment_terms) VALUES ($1, $2, $3, $4)`,
      [id, JSON.stringify(company), JSON.stringify(client), ARABIC_TERMS],
    );
    await execute(
      page,
      `INSERT INTO ${k.remise} (${k.link}, remise_type, remise_value, remise_amount) VALUES ($1, 'percent', 10, $2)`,
      [id, Math.round(total * 10) / 100],
    );
    if (kind === 'invoice') {
      await execute(page, `INSERT INTO invoice_note (invoice_id, notes) VALUES ($1, $2)`, [
        id,
        'Livraison sur chantier, route de Biougra, après rendez-vous avec le conducteur de travaux.',
      ]);
    }
  }
  return id;
}

const documents = [];

before(async () => {
  tmp = mkdtempSync(path.join(os.tmpdir(), 'tavrune-pages-'));
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 1000 } } });
  await execute(page, `INSERT INTO clients (name, address, phone, email) VALUES ($1, $2, '+212 661 00 00 01', $3)`, [
    LONGEST.frenchName,
    LONGEST.address,
    LONGEST.email,
  ]);
  await execute(page, `INSERT INTO business_info (name, address, phone, email, tax_id) VALUES ($1, $2, $3, $4, $5)`, [
    BUSINESS,
    LONGEST.address,
    company.phone,
    company.email,
    company.tax_id,
  ]);
  await execute(page, `INSERT INTO company_info (patente, rc) VALUES ($1, $2)`, [company.patente, company.rc]);
  await execute(page, `INSERT INTO business_logo (logo) VALUES ($1)`, [company.logo]);
  await execute(page, `INSERT INTO business_tva (tva_rate) VALUES (20)`);
  noteId = (
    await execute(
      page,
      `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
       VALUES ('BL-2026-001', 1, '2026-02-01', 'invoiced', '[]', 0)`,
    )
  ).lastInsertId;
  for (const kind of Object.keys(KINDS)) {
    for (const full of [false, true]) {
      const number = `${kind}-${full ? 'full' : 'bare'}`;
      documents.push({ kind, full, number, id: await addDocument(kind, number, fewLines, full) });
    }
  }
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

/** Opens a document's screen and waits until its sheet is cut into pages with its faces loaded. */
async function open(kind, id) {
  await page.evaluate((h) => (window.location.hash = h), `#${KINDS[kind].route}/${id}`);
  await page.waitForSelector(`[data-screen="${KINDS[kind].screen}"] .doc table.totals`);
  await page.evaluate(() => document.fonts.ready);
  return Number(await page.getAttribute('.doc', 'data-pages'));
}

/** The open document printed to PDF at its own A4 size: the text of each of its pages. */
async function printedPages(name) {
  const file = path.join(tmp, `${name}.pdf`);
  writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
  const count = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1]);
  return Array.from({ length: count }, (_, i) =>
    execFileSync('pdftotext', ['-f', String(i + 1), '-l', String(i + 1), '-layout', file, '-'], { encoding: 'utf8' }),
  );
}

/** A4's width less its 8 mm side margins, in CSS pixels: the width a printed page is laid out at. */
const PRINT_WIDTH = Math.floor(((210 - 2 * 8) / 25.4) * 96);

/** Runs `read` with the page laid out as printed: print rules on, as wide as a printed page. */
async function asPrinted(read) {
  const viewport = page.viewportSize();
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: PRINT_WIDTH, height: viewport.height });
  try {
    return await read();
  } finally {
    await page.emulateMedia({ media: null });
    await page.setViewportSize(viewport);
  }
}

/** Every element of the sheet lying outside the printed page's width, laid out as printed. */
async function outsideThePage() {
  return asPrinted(() =>
    page.$$eval('.doc, .doc *', (elements) => {
      const page = document.querySelector('.doc').getBoundingClientRect();
      const right = Math.min(page.right, window.innerWidth);
      return elements
        .map((el) => ({ el, r: el.getBoundingClientRect() }))
        .filter(({ r }) => r.width > 0 && (r.left < page.left - 0.5 || r.right > right + 0.5))
        .map(({ el, r }) => `${el.tagName}.${el.className} ${el.textContent.slice(0, 24)} ${r.left}–${r.right}`);
    }),
  );
}

/**
 * The height of the sheet's content laid out as printed, in millimetres: a
 * page holds 289 mm (A4 less its 8 mm top margin), of which 8 mm are kept
 * free at the foot.
 */
const PAGE_ROOM_MM = 297 - 8 - 8;
async function contentHeightMm() {
  return asPrinted(() =>
    page.$eval('.doc .sheet', (sheet) => {
      const last = [...sheet.querySelectorAll('*')].reduce(
        (y, el) => Math.max(y, el.getBoundingClientRect().bottom),
        0,
      );
      return ((last - sheet.getBoundingClientRect().top) * 25.4) / 96;
    }),
  );
}

test(
  'each kind, with and without every optional part, prints on one page when it fits one, none blank, and stays inside the page',
  { skip: !poppler && 'pdfinfo/pdftotext missing (poppler-utils)' },
  async () => {
    const onepagers = [];
    for (const { kind, full, number, id } of documents) {
      const counted = await open(kind, id);
      const height = await contentHeightMm();
      const pages = await printedPages(number);
      if (height <= PAGE_ROOM_MM) {
        onepagers.push(number);
        assert.equal(pages.length, 1, `${number}, ${height.toFixed(0)} mm high: ${pages.length} pages`);
      }
      pages.forEach((text, i) => assert.ok(text.trim() !== '', `${number}: page ${i + 1} is blank`));
      const all = pages.join('\n');
      assert.ok(all.includes(number), number);
      assert.match(all, /TOTAL TTC/, number);
      if (full) assert.ok(all.includes('RIB'), number);
      assert.deepEqual(await outsideThePage(), [], `${number}: outside the printed page`);
      assert.equal(counted, pages.length, `${number}: the sheet counts ${counted} pages, ${pages.length} printed`);
    }
    // Not an empty claim: a document without its optional parts fits a page in each kind.
    for (const kind of Object.keys(KINDS))
      assert.ok(onepagers.includes(`${kind}-bare`), `${kind}-bare does not fit a page`);
    assert.deepEqual(page.errors, []);
  },
);

test('with a 90-character business name the seller block and the document box stand side by side', async () => {
  const { id } = documents.find((d) => d.kind === 'invoice' && d.full);
  await open('invoice', id);
  const boxes = await asPrinted(() =>
    page.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
      return { seller: box('.doc .seller'), docBox: box('.doc .doc-box'), header: box('.doc .header') };
    }),
  );
  assert.ok(Math.abs(boxes.seller.top - boxes.docBox.top) < 1, JSON.stringify(boxes));
  assert.ok(boxes.docBox.left >= boxes.seller.right, JSON.stringify(boxes));
  assert.ok(Math.abs(boxes.docBox.right - boxes.header.right) < 1, JSON.stringify(boxes));
});

test(
  'a 60-line invoice breaks between rows, with the headings on every page and the totals beside the terms',
  { skip: !poppler && 'pdfinfo/pdftotext missing (poppler-utils)' },
  async () => {
    const id = await addDocument('invoice', 'FA-2026-060', sixtyLines, true);
    const counted = await open('invoice', id);
    const pages = await printedPages('sixty');
    assert.ok(pages.length >= 2, `${pages.length} pages`);
    const marks = sixtyLines.map((_, i) => mark(i));
    pages.forEach((text, i) => {
      assert.ok(text.trim() !== '', `page ${i + 1} is blank`);
      if (marks.some((m) => text.includes(m))) {
        assert.match(text, /Désignation/, `page ${i + 1} carries lines without the headings`);
      }
    });
    // Every row on one page, once.
    for (const m of marks) {
      const on = pages.filter((text) => text.includes(m));
      assert.equal(on.length, 1, `${m} is on ${on.length} pages`);
    }
    const totals = pages.findIndex((text) => /TOTAL TTC/.test(text));
    assert.equal(totals, pages.length - 1, 'the totals are on the last page');
    for (const text of ['Arrêtée la présente facture', 'Conditions de paiement', 'Règlement par virement']) {
      assert.ok(pages[totals].includes(text), `${text} is not on the totals' page`);
    }
    assert.deepEqual(await outsideThePage(), []);
    assert.equal(counted, pages.length, 'the pages the sheet counts are the pages printed');
    assert.deepEqual(page.errors, []);
  },
);

test('an Arabic address, designation and payment terms keep their own order on the French sheet', async () => {
  const { id } = documents.find((d) => d.kind === 'invoice' && d.full);
  await open('invoice', id);
  // Where each given character of a text is drawn, from left to right, in
  // the first element of the sheet holding that text.
  const xOf = (text, characters) =>
    page.evaluate(
      ([text, characters]) => {
        const walker = document.createTreeWalker(document.querySelector('.doc'), NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const at = node.data.indexOf(text);
          if (at < 0) continue;
          return characters.map((index) => {
            const range = document.createRange();
            range.setStart(node, at + index);
            range.setEnd(node, at + index + 1);
            const r = range.getBoundingClientRect();
            return r.left + r.width / 2;
          });
        }
        return null;
      },
      [text, characters],
    );
  // "12" starts the address: drawn at its right end, right of its last word.
  const [twelve, lastWord] = await xOf(ARABIC_ADDRESS, [0, ARABIC_ADDRESS.length - 1]);
  assert.ok(twelve > lastWord, `the address's 12 at ${twelve}, its end at ${lastWord}`);
  // The opening bracket comes before the word it opens: to its right.
  const [open_, close] = await xOf(ARABIC_DESIGNATION, [
    ARABIC_DESIGNATION.indexOf('('),
    ARABIC_DESIGNATION.indexOf(')'),
  ]);
  assert.ok(open_ > close, `the designation's brackets at ${open_} and ${close}`);
  // The full stop ends the terms: at their left end.
  const [first, stop] = await xOf(ARABIC_TERMS, [0, ARABIC_TERMS.length - 1]);
  assert.ok(stop < first, `the terms' full stop at ${stop}, their first letter at ${first}`);
  // The client's Arabic address is in the client box too.
  assert.ok((await page.textContent('.doc .client')).includes(ARABIC_ADDRESS));
});
