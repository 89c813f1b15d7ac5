// The cheques screen through the real host: a client made on the spot, a
// cheque of 1000 to "La Banque", versements of 400, 600.01 (refused) and 600
// encashing it and raising the client's paid amount, the 600 deleted again,
// a versement failing on the client's paid amount and leaving nothing, a
// cheque deleted with its versements, and a due cheque announced at login.
// Screenshots of the screen and of the detail panel in French and Arabic go
// to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, execute, loggedInPage, select, shots, snapshot, waitForToast } from '../lib/shop.js';

let bridge;
let browser;
let page;
let amina;
let chequeId;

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
const paidOf = async (id) =>
  (await select(page, 'SELECT paid_amount FROM clients WHERE id = $1', [id]))[0]?.paid_amount;
const count = async (table) => (await select(page, `SELECT count(*) AS n FROM ${table}`))[0].n;
const panel = () => page.locator('.chq-detail');
const confirmDialog = () => page.locator('[role="dialog"]:not(.chq-detail)');

/** Leaves for the dashboard, then comes back: the screen reads its rows afresh. */
async function reopen() {
  await page.click('aside a[href="#/"]');
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  await page.click('aside a[href="#/cheques"]');
  await page.waitForSelector('[data-screen="cheques"] .chq-tile-total .tile-value:not(:text("—"))');
}

async function choose(frame, label) {
  await page.click(`${frame} button[aria-haspopup="listbox"]`);
  await page.fill(`${frame} input[type="text"]`, label);
  await page.click(`${frame} [role="option"]:has-text("${label}")`);
}

async function addVersement(amount) {
  await panel().locator('input[name="versement_amount"]').fill(amount);
  await panel().locator('.chq-versement-save').click();
}

test('the empty list, a quick client, and a cheque of 1000 to La Banque', async () => {
  await page.click('aside a[href="#/cheques"]');
  await page.waitForSelector('[data-screen="cheques"] .chq-none');
  assert.equal(await page.textContent('.chq-none'), 'Aucun chèque enregistré. Enregistrez votre premier chèque.');

  await page.click('.chq-add-client');
  await page.fill('input[name="cname"]', '  Amina Benali ');
  await page.fill('input[name="cemail"]', 'amina@atlas.ma');
  await page.click('.chq-client-submit');
  await waitForToast(page, 'Client ajouté avec succès.');
  assert.equal(await page.$('.chq-client-form'), null);
  [{ id: amina }] = await select(page, "SELECT id FROM clients WHERE name = 'Amina Benali'");

  // The same name in other letters is refused.
  await page.click('.chq-add-client');
  await page.fill('input[name="cname"]', 'AMINA benali');
  await page.click('.chq-client-submit');
  await page.waitForSelector('.chq-client-error:has-text("Ce client existe déjà.")');
  assert.equal(await count('clients'), 1);

  // Opening the cheque form closes the quick client form.
  await page.click('.chq-add');
  assert.equal(await page.$('.chq-client-form'), null);
  assert.equal(await page.textContent('.chq-form h2'), 'Nouveau chèque');
  await page.fill('.chq-form input[name="number"]', 'CH-1000');
  await page.fill('.chq-form input[name="amount"]', '1000');
  // No client yet: its toast, nothing written.
  await page.click('.chq-submit');
  await waitForToast(page, 'Sélectionnez un client.');
  await choose('.chq-client', 'Amina Benali');
  await page.click('.chq-submit');
  await waitForToast(page, 'Sélectionnez un destinataire du chèque.');
  assert.equal(await count('cheques'), 0);
  await choose('.chq-recipient', 'La Banque');
  await page.click('.chq-submit');
  await waitForToast(page, 'Chèque ajouté avec succès.');
  const [cheque] = await select(page, 'SELECT * FROM cheques');
  chequeId = cheque.id;
  assert.equal(cheque.client_id, amina);
  assert.equal(cheque.amount, 1000);
  assert.equal(cheque.status, 'en attente');
  assert.equal(cheque.payment_delay_days, 0);
  assert.equal(cheque.encaissement_date, null);
  await page.waitForSelector('.chq-number button:has-text("CH-1000")');
  assert.equal(plain(await page.textContent('.chq-col-recipient')), 'La Banque');
});

test('versements of 400 and 600 encash the cheque; 600.01 is refused; deleting the 600 puts it back', async () => {
  await page.click('.chq-number button:has-text("CH-1000")');
  await panel().waitFor();
  for (const typed of ['', '0', '-5']) {
    await addVersement(typed);
    await panel().locator('.chq-versement-error:has-text("Saisissez un montant supérieur à 0.")').waitFor();
  }
  await addVersement('400');
  await waitForToast(page, 'Versement enregistré.');
  assert.equal(plain(await panel().locator('.chq-paid').textContent()), '400,00 Dhs');
  assert.equal(await paidOf(amina), 400);

  await addVersement('600.01');
  await panel().locator('.chq-versement-error').waitFor();
  assert.equal(
    plain(await panel().locator('.chq-versement-error').textContent()),
    'Le montant dépasse le reste à verser (600,00 Dhs).',
  );
  assert.equal(await count('cheque_payments'), 1);

  // A double click records one versement.
  await panel().locator('input[name="versement_amount"]').fill('600');
  await panel().locator('.chq-versement-save').dblclick();
  await waitForToast(page, 'Versement enregistré.');
  await panel().locator('.chq-box-status .chq-status:has-text("encaissé")').waitFor();
  assert.equal(await panel().locator('.chq-versement-form').count(), 0);
  assert.equal(await paidOf(amina), 1000);
  assert.equal(await count('cheque_payments'), 2);
  assert.equal((await select(page, 'SELECT status FROM cheques'))[0].status, 'encaissé');

  await panel().locator('button[aria-label="Fermer"]').click();
  await clearToasts(page);
  // The versements are drawn under the amount, or in their own column in a wide window.
  await page.click('tbody button[title="Versements reçus"]:visible');
  const versement600 = panel().locator('.chq-versement', { hasText: '600,00' });
  await versement600.locator('button').click();
  assert.equal(plain(await confirmDialog().locator('p').textContent()), 'Supprimer ce versement de 600,00 Dhs ?');
  await confirmDialog().locator('button[data-tone="danger"]').click();
  await waitForToast(page, 'Versement supprimé.');
  await panel().locator('.chq-box-status .chq-status:has-text("en attente")').waitFor();
  await panel().locator('button[aria-label="Fermer"]').click();

  await reopen();
  assert.equal(await page.textContent('.chq-number ~ td .chq-status, tbody .chq-status'), 'en attente');
  assert.equal(await paidOf(amina), 400);
  assert.match(plain(await page.textContent('.chq-col-versements')), /400,00 Dhs.*Reste 600,00 Dhs/);
});

test('a versement whose client update fails shows its error and leaves nothing', async () => {
  await execute(
    page,
    "CREATE TEMP TRIGGER fail_paid BEFORE UPDATE OF paid_amount ON clients BEGIN SELECT RAISE(ABORT, 'injected'); END",
  );
  const before = await snapshot(page, ['cheques', 'cheque_payments', 'clients']);
  try {
    await clearToasts(page);
    await page.click('.chq-number button:has-text("CH-1000")');
    await addVersement('100');
    await waitForToast(page, "Erreur lors de l'enregistrement du versement.");
    // The form keeps what was typed.
    assert.equal(await panel().locator('input[name="versement_amount"]').inputValue(), '100');
    assert.deepEqual(await snapshot(page, ['cheques', 'cheque_payments', 'clients']), before);
  } finally {
    await execute(page, 'DROP TRIGGER IF EXISTS fail_paid');
  }
  await panel().locator('button[aria-label="Fermer"]').click();
});

test('a due cheque is announced at login', async () => {
  await execute(
    page,
    "INSERT INTO cheques (client_id, supplier_id, cheque_number, amount, date, status, payment_delay_days) VALUES ($1, 1, 'OLD-7', 250, '2020-01-01', 'en attente', 10)",
    [amina],
  );
  const second = await loggedInPage(browser, bridge);
  try {
    // The number and the date keep their order inside Arabic text: they come isolated.
    await second.waitForFunction(
      (t) => window.__toastLog.some((toast) => toast.text.replace(/[\u2066-\u2069]/g, '') === t),
      'Le délai de paiement du chèque "OLD-7" est atteint (échéance : 2020-01-11).',
    );
    assert.deepEqual(second.errors, []);
  } finally {
    await second.context().close();
  }
});

test('screenshots of the screen and the detail panel in French and in Arabic, right to left', async () => {
  await reopen();
  await page.waitForSelector('.chq-due-panel .chq-due-line');
  await clearToasts(page);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, 'cheques-fr.png'), fullPage: true });
  await page.click('.chq-number button:has-text("CH-1000")');
  await panel().waitFor();
  await page.screenshot({ path: path.join(shots, 'cheque-detail-fr.png') });
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await panel().locator('h2').textContent(), 'تفاصيل الشيك');
  await page.screenshot({ path: path.join(shots, 'cheque-detail-ar.png') });
  await panel().locator('button[aria-label="إغلاق"]').click();
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, 'cheques-ar.png'), fullPage: true });
  assert.equal(
    await page.textContent('.chq-due-line'),
    'OLD-7 — انتهت مهلة دفع الشيك "\u2066OLD-7\u2069" (تاريخ الاستحقاق: \u20662020-01-11\u2069).',
  );
  await page.selectOption('header select.lang-select', 'fr');
});

test('deleting the cheque takes its versements and what they paid from the client', async () => {
  await clearToasts(page);
  const row = page.locator('tbody tr', { has: page.locator('.chq-number button:has-text("CH-1000")') });
  await row.locator('button[aria-label="Supprimer"]').click();
  assert.equal(
    plain(await confirmDialog().locator('p').textContent()),
    'Voulez-vous vraiment supprimer le chèque "CH-1000" ? Cette action est irréversible.',
  );
  await confirmDialog().locator('button[data-tone="danger"]').click();
  await page.waitForSelector('.chq-number button:has-text("CH-1000")', { state: 'detached' });
  assert.equal((await select(page, 'SELECT count(*) AS n FROM cheques WHERE id = $1', [chequeId]))[0].n, 0);
  assert.equal(await count('cheque_payments'), 0);
  assert.equal(await paidOf(amina), 0);
  assert.deepEqual(page.errors, []);
});
