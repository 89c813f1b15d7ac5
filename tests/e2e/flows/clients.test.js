// The clients' screens through the real host: a client added through the
// form with its extra and method rows, a direct payment raising its paid
// amount, the same payment failing on the client update and leaving nothing,
// its deletion taking the amount back, a note written on an invoice, a
// client deleted with everything that hangs on it, and a deletion blocked
// halfway leaving every row. Screenshots in French and Arabic go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import {
  BACKUP_TABLES,
  clearToasts,
  execute,
  loggedInPage,
  select,
  shots,
  snapshot,
  waitForToast,
} from '../lib/shop.js';
import { takeAllToasts } from '../lib/toasts.js';

let bridge;
let browser;
let page;
let amina;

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

const plain = (text) => (text ?? '').replace(/[\u2066-\u2069]/g, '').replace(/\s/g, ' ');
const todayUtc = () => new Date().toISOString().slice(0, 10);
const paidOf = async (id) =>
  (await select(page, 'SELECT paid_amount FROM clients WHERE id = $1', [id]))[0]?.paid_amount;
const count = async (table, where = '1', values = []) =>
  (await select(page, `SELECT count(*) AS n FROM ${table} WHERE ${where}`, values))[0].n;
const row = (name) =>
  page.locator('[data-screen="clients"] tbody tr', { has: page.locator('.cli-name', { hasText: name }) });

/** Leaves for the dashboard, then opens the address (the screen reads its rows afresh). */
async function open(hash, ready) {
  await page.click('aside a[href="#/"]');
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  await page.evaluate((h) => {
    location.hash = h;
  }, hash);
  await page.waitForSelector(ready);
}

test('the empty list, then a client added through the form with one extra and one method row', async () => {
  await page.click('aside a[href="#/clients"]');
  await page.waitForSelector('[data-screen="clients"] .cli-empty');
  assert.equal(await page.textContent('.cli-empty'), 'Aucun client enregistré. Ajoutez votre premier client.');
  assert.equal(plain(await page.textContent('.cli-tile-total .tile-value')), '0,00 Dhs');

  await page.click('.cli-add');
  assert.equal(await page.textContent('.cli-form h2'), 'Nouveau client');
  assert.equal(await page.inputValue('.cli-form input[name="added_date"]'), todayUtc());
  await page.fill('.cli-form input[name="name"]', 'Amina Benali');
  await page.fill('.cli-form input[name="phone"]', '0661 22 33 44');
  await page.fill('.cli-form input[name="email"]', 'amina@atlas.ma');
  await page.fill('.cli-form input[name="ice"]', '0012345678901234567');
  await page.fill('.cli-form input[name="total"]', '1000');
  await page.fill('.cli-form input[name="paid"]', '100');
  // No method yet: the form's own check stops the save.
  await page.click('.cli-form button[type="submit"]');
  assert.equal(await page.$eval('.cli-form select', (s) => s.validity.valueMissing), true);
  assert.equal(await count('clients'), 0);
  await page.selectOption('.cli-form select', 'espèce');
  await page.click('.cli-form button[type="submit"]');
  await waitForToast(page, 'Client ajouté avec succès.');

  const clients = await select(page, 'SELECT id, name, total_amount, paid_amount, added_date, paid_date FROM clients');
  amina = clients[0].id;
  assert.deepEqual(clients, [
    { id: amina, name: 'Amina Benali', total_amount: 1000, paid_amount: 100, added_date: todayUtc(), paid_date: '' },
  ]);
  // The ICE field takes 15 characters at most.
  assert.deepEqual(await select(page, 'SELECT client_id, ice, if_tax FROM client_extra'), [
    { client_id: amina, ice: '001234567890123', if_tax: '' },
  ]);
  assert.deepEqual(await select(page, 'SELECT client_id, method FROM client_payment_methods'), [
    { client_id: amina, method: 'espèce' },
  ]);
  await row('Amina Benali').waitFor();
  assert.equal(plain(await row('Amina Benali').locator('.cli-remaining').textContent()), '900,00 Dhs');
  assert.equal(await row('Amina Benali').locator('.cli-method').textContent(), 'Espèce');

  // A re-save updates the side rows rather than adding to them.
  await row('Amina Benali').locator('button[title="Modifier / régler"]').click();
  assert.equal(await page.textContent('.cli-form h2'), 'Modifier le client');
  await page.selectOption('.cli-form select', 'virement bancaire');
  await page.click('.cli-form button[type="submit"]');
  await waitForToast(page, 'Client mis à jour avec succès.');
  assert.deepEqual(await select(page, 'SELECT client_id, method FROM client_payment_methods'), [
    { client_id: amina, method: 'virement bancaire' },
  ]);
  assert.equal(await count('client_extra'), 1);
});

test('a payment of 250 on 100 paid gives 350; a failing client update leaves nothing; deleting takes it back', async () => {
  await row('Amina Benali').locator('.cli-payments').click();
  await page.waitForSelector('[data-screen="client-payments"] .cp-empty');
  assert.equal(await page.textContent('[data-screen="client-payments"] h1'), 'Amina Benali');

  await page.click('.cp-add');
  assert.equal(await page.inputValue('.cp-form input[name="date"]'), todayUtc());
  await page.fill('.cp-form input[name="amount"]', '0');
  await page.click('.cp-form button[type="submit"]');
  assert.equal(await page.textContent('.cp-error'), 'Saisissez un montant valide.');
  await page.fill('.cp-form input[name="amount"]', '250');
  await page.click('.cp-form button[type="submit"]');
  await waitForToast(page, 'Versement enregistré avec succès.');
  assert.equal(await paidOf(amina), 350);
  assert.deepEqual(await select(page, 'SELECT client_id, amount, date, method FROM client_payments'), [
    { client_id: amina, amount: 250, date: todayUtc(), method: 'espèce' },
  ]);
  await page.waitForSelector('.cp-amount');
  assert.equal(plain(await page.textContent('.cp-tile-paid .tile-value')), '350,00 Dhs');

  const before = await snapshot(page, ['clients', 'client_payments']);
  await execute(
    page,
    `CREATE TRIGGER fail_client_update BEFORE UPDATE ON clients BEGIN SELECT RAISE(ABORT, 'injected failure'); END`,
  );
  try {
    await page.click('.cp-add');
    await page.fill('.cp-form input[name="amount"]', '50');
    await page.click('.cp-form button[type="submit"]');
    await waitForToast(page, "Erreur lors de l'enregistrement du versement.");
  } finally {
    await execute(page, 'DROP TRIGGER fail_client_update');
  }
  assert.deepEqual(await snapshot(page, ['clients', 'client_payments']), before);
  assert.ok(page.logs.some((l) => l.startsWith('[VORN] add payment failed')));
  // The form stays open with what was typed.
  assert.equal(await page.inputValue('.cp-form input[name="amount"]'), '50');
  await page.click('.cp-form button:has-text("Annuler")');

  await page.click('.cp-amount >> xpath=.. >> button[title="Supprimer"]');
  const dialog = page.locator('[role="dialog"]');
  assert.match(
    plain(await dialog.locator('p').textContent()),
    /^Supprimer ce versement de 250,00 Dhs du \d\d \S+ \d{4} \?$/,
  );
  await dialog.locator('button[data-tone="danger"]').click();
  await waitForToast(page, 'Versement supprimé.');
  assert.equal(await paidOf(amina), 100);
  assert.equal(await count('client_payments'), 0);
  await page.waitForSelector('.cp-empty');
});

test('the invoice history: lines, a note written in place', async () => {
  await execute(
    page,
    `INSERT INTO invoices (invoice_number, client_id, issue_date, status, line_items, total_amount)
     VALUES ('FAC-0001', $1, '2026-03-01', 'paid', $2, 240), ('FAC-0002', $1, '2026-03-05', 'pending', 'oops', 60)`,
    [amina, JSON.stringify([{ description: 'Café moulu', quantity: 2, unit_price: 120, amount: 240, article_id: 1 }])],
  );
  await open(`#/clients/${amina}`, '[data-screen="client-detail"] .ch-invoice');
  assert.equal(plain(await page.textContent('.ch-total')), '300,00 Dhs');
  assert.equal(await page.textContent('.ch-count'), '2 factures');
  const second = page.locator('.ch-invoice', { hasText: 'FAC-0002' });
  assert.equal(plain(await second.locator('.ch-no-items').textContent()), 'Aucun produit listé — Total : 60,00 Dhs');
  const first = page.locator('.ch-invoice', { hasText: 'FAC-0001' });
  await first.locator('.ch-note').click();
  await first.locator('textarea').fill('  Livré au dépôt  ');
  await first.locator('button', { hasText: 'Enregistrer' }).click();
  await first.locator('.ch-note', { hasText: 'Livré au dépôt' }).waitFor();
  assert.deepEqual(await select(page, 'SELECT notes FROM invoice_note'), [{ notes: 'Livré au dépôt' }]);
});

/** A second client whose delivery note is referenced by Amina's invoice: removing it fails on that note. */
async function blockedClient() {
  const { lastInsertId: id } = await execute(
    page,
    "INSERT INTO clients (name, total_amount, paid_amount) VALUES ('Karim Alami', 500, 100)",
  );
  await execute(
    page,
    "INSERT INTO client_payments (client_id, amount, date, method) VALUES ($1, 100, '2026-03-01', 'espèce')",
    [id],
  );
  await execute(page, "INSERT INTO client_payment_methods (client_id, method) VALUES ($1, 'chèque')", [id]);
  const { lastInsertId: cheque } = await execute(
    page,
    "INSERT INTO cheques (client_id, cheque_number, amount, date, status) VALUES ($1, 'CH-7', 300, '2026-03-01', 'en attente')",
    [id],
  );
  await execute(
    page,
    "INSERT INTO cheque_payments (cheque_id, amount, date, method, note) VALUES ($1, 100, '2026-03-02', 'espèce', 'Acompte')",
    [cheque],
  );
  const { lastInsertId: note } = await execute(
    page,
    "INSERT INTO delivery_notes (delivery_number, client_id, issue_date, status) VALUES ('BL-1', $1, '2026-03-01', 'invoiced')",
    [id],
  );
  await execute(page, "UPDATE invoices SET delivery_note_id = $1 WHERE invoice_number = 'FAC-0001'", [note]);
  return id;
}

test('a deletion blocked halfway leaves every row and says so; a deletion takes everything of the client', async () => {
  const karim = await blockedClient();
  await open('#/clients', '[data-screen="clients"] .cli-name');
  assert.equal(
    plain(await row('Karim Alami').locator('.cli-remaining').textContent()),
    '600,00 Dhsdont 200,00 Dhs en chèques',
  );
  assert.equal(await row('Karim Alami').locator('.cli-method').textContent(), 'Chèque');

  const before = await snapshot(page, BACKUP_TABLES);
  await row('Karim Alami').locator('button[title="Supprimer"]').click();
  const dialog = page.locator('[role="dialog"]');
  assert.equal(
    await dialog.locator('p').textContent(),
    'Voulez-vous vraiment supprimer le client "\u2068Karim Alami\u2069" ? Cette action est irréversible.',
  );
  await dialog.locator('button[data-tone="danger"]').click();
  await waitForToast(page, 'Erreur lors de la suppression du client.');
  assert.deepEqual(await snapshot(page, BACKUP_TABLES), before);
  assert.ok(page.logs.some((l) => l.startsWith('[VORN] remove client failed')));

  // Once the invoice no longer points at it, Karim goes with all his rows.
  await execute(page, "UPDATE invoices SET delivery_note_id = NULL WHERE invoice_number = 'FAC-0001'");
  await clearToasts(page);
  await row('Karim Alami').locator('button[title="Supprimer"]').click();
  await dialog.locator('button[data-tone="danger"]').click();
  await row('Karim Alami').waitFor({ state: 'detached' });
  for (const table of ['client_payments', 'client_payment_methods', 'cheques', 'delivery_notes'])
    assert.equal(await count(table, 'client_id = $1', [karim]), 0, table);
  assert.equal(await count('cheque_payments'), 0);
  assert.equal(await count('clients'), 1);
  // No success toast for a deletion.
  assert.deepEqual(await takeAllToasts(page), []);
});

async function shoot(name, hash, ready) {
  await open(hash, ready);
  await clearToasts(page);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, `${name}-fr.png`) });
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  await page.screenshot({ path: path.join(shots, `${name}-ar.png`) });
  await page.selectOption('header select.lang-select', 'fr');
}

test('screenshots of the three screens in French and in Arabic, right to left', async () => {
  await execute(
    page,
    "INSERT INTO client_payments (client_id, amount, date, method, created_at) VALUES ($1, 150, '2026-03-04', 'virement bancaire', '2026-03-04T09:30:00.000Z')",
    [amina],
  );
  const { lastInsertId: cheque } = await execute(
    page,
    "INSERT INTO cheques (client_id, cheque_number, amount, date, status) VALUES ($1, '0042', 400, '2026-03-01', 'en attente')",
    [amina],
  );
  await execute(
    page,
    "INSERT INTO cheque_payments (cheque_id, amount, date, method, note, created_at) VALUES ($1, 100, '2026-03-06', 'espèce', 'Premier versement', '2026-03-06T15:00:00.000Z')",
    [cheque],
  );
  await execute(
    page,
    "INSERT INTO clients (name, email, total_amount, paid_amount, added_date) VALUES ('Sara Idrissi', 'sara@idrissi.ma', 300, 300, '2026-02-01')",
  );

  await shoot('clients', '#/clients', '[data-screen="clients"] .cli-name');
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.textContent('[data-screen="clients"] h1'), 'العملاء');
  await page.selectOption('header select.lang-select', 'fr');

  await shoot('client-detail', `#/clients/${amina}`, '[data-screen="client-detail"] .ch-invoice');
  await shoot('client-payments', `#/clients/${amina}/payments`, '[data-screen="client-payments"] .cp-amount');
  assert.equal(
    await page.locator('.cp-source', { hasText: 'Chèque N° \u20660042\u2069' }).locator('.cp-note').textContent(),
    'Premier versement',
  );
  assert.equal(await page.locator('a.cp-cheque-link').getAttribute('title'), 'Géré depuis la page Chèques');
  assert.deepEqual(page.errors, []);
});
