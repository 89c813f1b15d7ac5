// The invoice screen and its printed sheet, and the business information
// screen, through the real host. A seeded 60-line invoice printed to PDF with
// the page's own A4 size: at least two A4 pages holding every line, the title
// and the total, none of the screen's controls or sidebar, the same in French
// and with the interface in Arabic. An invoice with no frozen identities
// prints today's business and client. The status select stores the status.
// The business form saves its four tables, and a save made to fail on its
// third table by a temporary trigger writes nothing. Long unbroken words wrap
// inside their columns, laid out at A4's printable width; amounts in the
// millions stay whole with their "Dhs" there, and the sheet's text, Arabic
// included, is drawn only in the program's own faces. Screenshots:
// invoice-sheet-{fr,ar,en}.png, invoice-sheet-long-words-{fr,ar}.png,
// invoice-sheet-millions-fr.png and business-info-{fr,ar}.png in
// build/screenshots/.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { poppler } from '../lib/pdf.js';
import { clearToasts, execute, loggedInPage, select, shots, snapshot, waitForToast } from '../lib/shop.js';

let bridge;
let browser;
let page;
let tmp;

const go = async (hash, screen) => {
  await page.evaluate((h) => (window.location.hash = h), hash);
  await page.waitForSelector(`[data-screen="${screen}"]`);
};

const lines = Array.from({ length: 60 }, (_, i) => ({
  description: `Article numéro ${String(i + 1).padStart(2, '0')}`,
  quantity: 1,
  unit_price: 10,
  amount: 10,
  article_id: i + 1,
  article_name: `Article ${i + 1}`,
}));

before(async () => {
  mkdirSync(shots, { recursive: true });
  tmp = mkdtempSync(path.join(os.tmpdir(), 'tavrune-sheet-'));
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 1100 } } });

  await execute(page, `INSERT INTO clients (name, address, phone) VALUES ('Amal Benali', 'Rue 5, Fès', '0611')`);
  await execute(
    page,
    `INSERT INTO business_info (name, address, phone, email, tax_id) VALUES ('Atlas Live', 'Av. Hassan II', '0522', 'atlas@shop.ma', 'IF-LIVE')`,
  );
  await execute(page, `INSERT INTO company_info (patente, rc) VALUES ('PAT-LIVE', 'RC-LIVE')`);
  await execute(
    page,
    `INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('BL-2026-009', 1, '2026-02-01', 'invoiced', '[]', 0)`,
  );
  // Invoice 1: the long one, with its frozen identities, a discount and notes.
  await execute(
    page,
    `INSERT INTO invoices (invoice_number, client_id, issue_date, due_date, status, line_items, total_amount, delivery_note_id)
     VALUES ('FA-2026-042', 1, '2026-02-03', '2026-02-18', 'pending', $1, 684, 1)`,
    [JSON.stringify(lines)],
  );
  await execute(
    page,
    `INSERT INTO invoice_meta (invoice_id, company_json, client_json, payment_terms) VALUES (1, $1, $2, 'Sous 15 jours')`,
    [
      JSON.stringify({ name: 'Atlas Copie', ice: '001122', tax_id: 'IF-COPY', rib: '011 780 000', tva_rate: 20 }),
      JSON.stringify({ id: 1, name: 'Amal (copie)', ice: 'C-ICE' }),
    ],
  );
  await execute(
    page,
    `INSERT INTO invoice_remise (invoice_id, remise_type, remise_value, remise_amount) VALUES (1, 'fixed', 30, 30)`,
  );
  await execute(page, `INSERT INTO invoice_note (invoice_id, notes) VALUES (1, 'Livraison au dépôt')`);
  // Invoice 2: as a document without frozen identities nor discount row.
  await execute(
    page,
    `INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('FA-2026-043', 1, '2026-02-04', 'draft', $1, 25)`,
    [JSON.stringify(lines.slice(0, 1))],
  );
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

/** The page printed to PDF with its own @page size: its bytes, and its page info and text when poppler is there. */
async function printed(name) {
  const file = path.join(tmp, `${name}.pdf`);
  const bytes = await page.pdf({ preferCSSPageSize: true, printBackground: false });
  writeFileSync(file, bytes);
  if (!poppler) return { bytes };
  return {
    bytes,
    info: execFileSync('pdfinfo', [file], { encoding: 'utf8' }),
    text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }),
  };
}

/** The page boxes of a PDF, read from its page objects (written uncompressed). */
const pageBoxes = (bytes) =>
  [
    ...Buffer.from(bytes)
      .toString('latin1')
      .matchAll(/\/Type\s*\/Page\b[^]*?\/MediaBox\s*\[([^\]]*)\]/g),
  ].map((m) => m[1].trim().split(/\s+/).map(Number));

test('the invoice screen shows the sheet, stores a new status, and prints only the sheet on A4 pages', async () => {
  await go('#/invoices/1', 'invoice-sheet');
  await page.waitForSelector('.doc');
  assert.equal(await page.textContent('.page-header h1'), 'FA-2026-042');
  const sheet = await page.textContent('.doc');
  for (const text of [
    'FACTURE',
    'Atlas Copie',
    'Amal (copie)',
    'Bon de livraison : BL-2026-009',
    'Livraison au dépôt',
  ]) {
    assert.ok(sheet.includes(text), text);
  }
  assert.ok(sheet.includes('Sous 15 jours'));
  assert.equal(await page.$$eval('.doc table.lines tbody tr', (rows) => rows.length), 60);
  await page.screenshot({ path: path.join(shots, 'invoice-sheet-fr.png'), fullPage: false });

  await page.selectOption('.status-select', 'paid');
  await page.waitForFunction(() => document.querySelector('.status-select').value === 'paid');
  for (
    let i = 0;
    i < 50 && (await select(page, 'SELECT status FROM invoices WHERE id = 1'))[0].status !== 'paid';
    i++
  ) {
    await page.waitForTimeout(50);
  }
  assert.equal((await select(page, 'SELECT status FROM invoices WHERE id = 1'))[0].status, 'paid');
  assert.deepEqual(page.errors, []);
});

test('the printed PDF is on A4 pages, at least two for 60 lines', async () => {
  await go('#/invoices/1', 'invoice-sheet');
  await page.waitForSelector('.doc');
  const boxes = pageBoxes((await printed('pages')).bytes);
  assert.ok(boxes.length >= 2, `${boxes.length} pages`);
  for (const [x0, y0, x1, y1] of boxes) {
    assert.ok(Math.abs(x1 - x0 - 595.3) < 1.5 && Math.abs(y1 - y0 - 841.9) < 1.5, `page box ${x1 - x0} x ${y1 - y0}`);
  }
});

test(
  'the printed PDF: A4, several pages, every line and the total, no screen controls',
  { skip: !poppler && 'pdfinfo/pdftotext missing (poppler-utils)' },
  async () => {
    await go('#/invoices/1', 'invoice-sheet');
    await page.waitForSelector('.doc');
    const { info, text } = await printed('fr');
    assert.match(info, /Page size:\s+59[45](\.\d+)? x 84[12](\.\d+)? pts/);
    assert.ok(Number(/Pages:\s+(\d+)/.exec(info)[1]) >= 2);
    for (const line of lines) assert.ok(text.includes(line.description), line.description);
    // The title is drawn letter-spaced, which the text extraction reads as spaces.
    assert.ok(text.replace(/\s+/g, '').includes('FACTURE'));
    assert.match(text, /684,00/);
    for (const absent of ['Imprimer', 'Statut', 'Retour aux factures', 'Tableau de bord']) {
      assert.ok(!text.includes(absent), absent);
    }
    await page.selectOption('header select.lang-select', 'ar');
    await page.waitForFunction(() => document.documentElement.dir === 'rtl');
    const arabic = await printed('ar');
    for (const line of lines) assert.ok(arabic.text.includes(line.description));
    assert.ok(arabic.text.replace(/\s+/g, '').includes('FACTURE') && /684,00/.test(arabic.text));
    assert.ok(!arabic.text.includes('طباعة'));
    await page.selectOption('header select.lang-select', 'fr');
  },
);

test('an invoice without frozen identities prints today’s business and client, and no discount row', async () => {
  await go('#/invoices/2', 'invoice-sheet');
  await page.waitForSelector('.doc');
  const sheet = await page.textContent('.doc');
  for (const text of [
    'Atlas Live',
    'Av. Hassan II',
    '0522',
    'atlas@shop.ma',
    'IF-LIVE',
    'PAT-LIVE',
    'RC-LIVE',
    'Amal Benali',
    'Rue 5, Fès',
  ]) {
    assert.ok(sheet.includes(text), text);
  }
  assert.equal(await page.$('.doc .totals .discount'), null);
  assert.ok(sheet.includes('TVA 0%'));
  assert.ok(sheet.includes('Espèces / Virement / Chèque — sous 30 jours.'));
  assert.match(await page.textContent('.doc .totals .ttc'), /25,00/);
});

test('the invoice screen in Arabic and English keeps the sheet French and left to right', async () => {
  await go('#/invoices/1', 'invoice-sheet');
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForSelector('text=طباعة');
  assert.equal(await page.getAttribute('.doc', 'dir'), 'ltr');
  assert.ok((await page.textContent('.doc')).includes('Arrêtée la présente facture'));
  await page.screenshot({ path: path.join(shots, 'invoice-sheet-ar.png') });
  await page.selectOption('header select.lang-select', 'en');
  await page.waitForSelector('text=Print');
  await page.screenshot({ path: path.join(shots, 'invoice-sheet-en.png') });
  await page.selectOption('header select.lang-select', 'fr');
});

/**
 * The width, in CSS pixels, at which a printed A4 page is laid out under its
 * 8 mm side margins. The sheet is printed that many millimetres wide, so both
 * Chromium and the desktop window's engine (which would otherwise lay the
 * page out 1.25 times as wide as it is in points) lay it out at 96 pixels to
 * the inch.
 */
const PRINTABLE_MM = 210 - 2 * 8;
const PRINT_WIDTHS = [Math.floor((PRINTABLE_MM / 25.4) * 96)];

test('one long unbroken word in a designation, an address, an ICE or an IF wraps inside its column', async () => {
  const word = (tag) => tag + 'X'.repeat(180 - tag.length);
  const lineItems = [{ description: word('DESIGNATION'), quantity: 3, unit_price: 12.5, amount: 37.5, article_id: 1 }];
  await execute(
    page,
    `INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('FA-2026-044', 1, '2026-02-05', 'pending', $1, 37.5)`,
    [JSON.stringify(lineItems)],
  );
  const [{ id }] = await select(page, "SELECT id FROM invoices WHERE invoice_number = 'FA-2026-044'");
  await execute(page, `INSERT INTO invoice_meta (invoice_id, company_json, client_json) VALUES ($1, $2, $3)`, [
    id,
    JSON.stringify({ name: 'Atlas', address: word('SELLERADDRESS'), ice: word('SELLERICE'), tax_id: word('SELLERIF') }),
    JSON.stringify({ name: 'Amal', address: word('CLIENTADDRESS'), ice: word('CLIENTICE'), if_tax: word('CLIENTIF') }),
  ]);
  await go(`#/invoices/${id}`, 'invoice-sheet');
  await page.waitForSelector('.doc table.lines');

  // Laid out as printed: print rules on, the page as wide as a printed page's width.
  await page.emulateMedia({ media: 'print' });
  try {
    for (const width of PRINT_WIDTHS) {
      await page.setViewportSize({ width, height: 1100 });
      const boxes = await page.$$eval(
        '.doc .seller > *, .doc .doc-box, .doc table.ids td, .doc .client > *, .doc table.lines th, .doc table.lines td, .doc table.totals',
        (elements) =>
          elements.map((el) => {
            const r = el.getBoundingClientRect();
            return { what: `${el.tagName} ${el.textContent.slice(0, 16)}`, left: r.left, right: r.right };
          }),
      );
      assert.equal(await page.$$eval('.doc table.lines th', (cells) => cells.length), 6);
      const outside = boxes.filter(({ left, right }) => left < 0 || right > width + 0.5);
      assert.deepEqual(outside, [], `outside a printed page ${width} px wide`);
    }
  } finally {
    await page.emulateMedia({ media: 'screen' });
    await page.setViewportSize({ width: 1280, height: 1100 });
  }
  // On the screen too the sheet holds its content.
  const sheet = await page.$eval('.doc .sheet', (el) => ({ scroll: el.scrollWidth, client: el.clientWidth }));
  assert.ok(sheet.scroll <= sheet.client, `the sheet's content is ${sheet.scroll} px wide in ${sheet.client} px`);
  const text = await page.textContent('.doc');
  for (const tag of [
    'DESIGNATION',
    'SELLERADDRESS',
    'SELLERICE',
    'SELLERIF',
    'CLIENTADDRESS',
    'CLIENTICE',
    'CLIENTIF',
  ]) {
    assert.ok(text.includes(word(tag)), tag);
  }
  await page.$eval('.doc .client', (el) => el.scrollIntoView());
  await page.screenshot({ path: path.join(shots, 'invoice-sheet-long-words-fr.png') });
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForSelector('text=طباعة');
  await page.$eval('.doc .client', (el) => el.scrollIntoView());
  await page.screenshot({ path: path.join(shots, 'invoice-sheet-long-words-ar.png') });
  await page.selectOption('header select.lang-select', 'fr');
  assert.deepEqual(page.errors, []);
});

test('a real shop’s invoice: amounts in the millions stay whole with their "Dhs", every character in the sheet’s own faces', async () => {
  await execute(
    page,
    `INSERT INTO clients (name, address) VALUES ('شركة الأطلس للتوزيع', 'شارع محمد الخامس، الدار البيضاء')`,
  );
  const [{ client }] = await select(page, 'SELECT MAX(id) AS client FROM clients');
  const lineItems = [
    {
      description: 'مكيف هواء صناعي 24000 وحدة',
      quantity: 1,
      unit_price: 1234567.89,
      amount: 1234567.89,
      article_id: 1,
    },
    { description: 'Groupe électrogène 500 kVA', quantity: 2, unit_price: 4500000, amount: 9000000, article_id: 2 },
  ];
  await execute(
    page,
    `INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('FA-2026-045', $1, '2026-02-06', 'pending', $2, 11081481.47)`,
    [client, JSON.stringify(lineItems)],
  );
  const [{ id }] = await select(page, "SELECT id FROM invoices WHERE invoice_number = 'FA-2026-045'");
  await execute(
    page,
    `INSERT INTO invoice_remise (invoice_id, remise_type, remise_value, remise_amount) VALUES ($1, 'fixed', 1000000, 1000000)`,
    [id],
  );
  await execute(page, `INSERT INTO invoice_meta (invoice_id, company_json, client_json) VALUES ($1, $2, '{}')`, [
    id,
    JSON.stringify({ name: 'Atlas', tva_rate: 20 }),
  ]);
  await go(`#/invoices/${id}`, 'invoice-sheet');
  await page.waitForSelector('.doc table.lines');
  assert.ok((await page.textContent('.doc .client')).includes('شركة الأطلس للتوزيع'));
  assert.match(await page.textContent('.doc .totals .ttc'), /^TOTAL TTC\u2066?11\u202f081\u202f481,47 Dhs/);

  // Every amount (cells of the lines and totals, the amount in words' line)
  // stays on one line, laid out as printed at a printed page's width.
  await page.emulateMedia({ media: 'print' });
  try {
    for (const width of PRINT_WIDTHS) {
      await page.setViewportSize({ width, height: 1100 });
      const amounts = await page.$$eval('.doc td, .doc .words strong', (elements) =>
        elements
          .filter((el) => el.textContent.includes('Dhs'))
          .map((el) => {
            const range = document.createRange();
            range.selectNodeContents(el);
            const lines = new Set(
              [...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.bottom)),
            );
            const box = el.getBoundingClientRect();
            return { text: el.textContent, lines: lines.size, right: box.right };
          }),
      );
      assert.equal(amounts.length, 4 + 5 + 1, JSON.stringify(amounts));
      const broken = amounts.filter((a) => a.lines !== 1);
      assert.deepEqual(broken, [], `amounts broken across lines at ${width} px`);
      const outside = amounts.filter((a) => a.right > width + 0.5);
      assert.deepEqual(outside, [], `amounts outside a printed page ${width} px wide`);
    }
  } finally {
    await page.emulateMedia({ media: 'screen' });
    await page.setViewportSize({ width: 1280, height: 1100 });
  }

  // The faces that draw the sheet's text, as the browser reports them: only
  // the faces the program carries (Arimo for the French texts and amounts,
  // Cairo for Arabic), never a face of the system's.
  await page.evaluate(() => document.fonts.ready);
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '.doc, .doc *' });
    const used = new Map();
    for (const nodeId of nodeIds) {
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      for (const font of fonts) {
        if (font.glyphCount === 0) continue;
        const name = `${font.familyName}${font.isCustomFont ? '' : ' (system)'}`;
        used.set(name, (used.get(name) ?? 0) + font.glyphCount);
      }
    }
    assert.deepEqual([...used.keys()].sort(), ['Arimo', 'Cairo'], JSON.stringify([...used]));
  } finally {
    await cdp.detach();
  }
  await page.$eval('.doc table.lines', (el) => el.scrollIntoView());
  await page.screenshot({ path: path.join(shots, 'invoice-sheet-millions-fr.png') });
  assert.deepEqual(page.errors, []);
});

const BUSINESS_TABLES = ['business_info', 'business_logo', 'company_info', 'business_extra', 'business_tva'];

test('the business screen saves its four tables; a failure on the third writes nothing', async () => {
  await go('#/invoice-settings', 'business-info');
  await page.waitForSelector('input[name="name"]');
  assert.equal(await page.inputValue('input[name="name"]'), 'Atlas Live');
  assert.ok((await page.textContent('.billable-clients')).includes('Amal Benali'));
  await page.fill('input[name="ice"]', '0099');
  await page.fill('input[name="patente"]', 'PAT-NEW');
  await page.fill('input[name="city"]', 'Fès');
  await page.setInputFiles('input[type="file"]', {
    name: 'logo.png',
    mimeType: 'image/png',
    buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]),
  });
  await page.waitForSelector('img.logo-preview');
  await page.screenshot({ path: path.join(shots, 'business-info-fr.png') });

  // A trigger makes the company_info write fail: nothing of the save stays.
  const before = await snapshot(page, BUSINESS_TABLES);
  await execute(
    page,
    `CREATE TRIGGER fail_company BEFORE UPDATE ON company_info BEGIN SELECT RAISE(ABORT, 'disk full'); END`,
  );
  await page.click('button.save-business');
  await waitForToast(page, "Erreur lors de l'enregistrement.");
  assert.deepEqual(await snapshot(page, BUSINESS_TABLES), before);
  assert.equal(await page.inputValue('input[name="ice"]'), '0099');
  await execute(page, 'DROP TRIGGER fail_company');
  await clearToasts(page);

  await page.click('button.save-business');
  await waitForToast(page, 'Informations mises à jour.');
  const after = await snapshot(page, BUSINESS_TABLES);
  assert.equal(after.business_info.length, 1);
  assert.equal(after.company_info.length, 1);
  assert.equal(after.business_extra.length, 1);
  assert.deepEqual(after.business_tva, []);
  assert.equal(after.company_info[0].patente, 'PAT-NEW');
  assert.equal(after.business_extra[0].ice, '0099');
  assert.equal(
    after.business_logo[0].logo,
    `data:image/png;base64,${Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]).toString('base64')}`,
  );
  await clearToasts(page);

  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForSelector('text=حفظ المعلومات');
  await page.$eval('[data-screen="business-info"]', (el) => el.scrollIntoView());
  await page.screenshot({ path: path.join(shots, 'business-info-ar.png') });
  await page.selectOption('header select.lang-select', 'fr');
  assert.deepEqual(page.errors, []);
});
