// The suppliers screen through the real host: the built-in counterparties
// made at the first start and not again, a supplier created, edited and
// found by its phone, a supplier deleted with its products and their
// movements, the counterparties protected, and a deletion that fails midway
// leaving every table as it was. Screenshots in French and Arabic go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, execute, loggedInPage, select, shots, snapshot, waitForToast } from '../lib/shop.js';
import { takeAllToasts } from '../lib/toasts.js';

let folder;
let bridge;
let browser;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  folder = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-suppliers-'));
  bridge = await startBridge({ root: folder });
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

const suppliers = () => select(page, 'SELECT id, name, contact_person, email, phone FROM suppliers ORDER BY id');
const cardNames = () => page.$$eval('.sup-card .sup-name', (hs) => hs.map((h) => h.textContent));
const card = (name) => page.locator('.sup-card', { has: page.locator('.sup-name', { hasText: name }) });
const BUILTIN = ['La Banque', 'Garantie !', 'Retourné au client', 'Inconnue'];

async function openSuppliers() {
  await page.click('aside a[href="#/suppliers"]');
  await page.waitForSelector('[data-screen="suppliers"] .sup-card, [data-screen="suppliers"] .sup-empty');
}

test('a fresh start makes the four built-in rows in order, a restart none; only Inconnue is listed', async () => {
  for (let i = 0; i < 50 && (await suppliers()).length < 4; i++) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(
    (await suppliers()).map((r) => [r.name, r.contact_person, r.email, r.phone]),
    BUILTIN.map((name) => [name, null, null, null]),
  );

  await page.context().close();
  await bridge.stop();
  bridge = await startBridge({ root: folder });
  page = await loggedInPage(browser, bridge);
  await openSuppliers();
  assert.deepEqual(
    (await suppliers()).map((r) => r.name),
    BUILTIN,
  );
  assert.deepEqual(await cardNames(), ['Inconnue']);
  assert.equal(await card('Inconnue').locator('.sup-count').textContent(), '0 produit référencé');
  assert.equal(await page.$('[data-screen="suppliers"] input[name="sup-search"]').then(Boolean), true);
});

test('create two suppliers, edit one, and find by phone "06"', async () => {
  const fill = async (values) => {
    for (const [name, value] of Object.entries(values)) await page.fill(`.sup-form input[name="${name}"]`, value);
  };
  await page.click('.sup-add');
  assert.equal(await page.textContent('.sup-form h2'), 'Nouveau fournisseur');
  await fill({ name: 'Atlas Distribution', contact: 'Karim Alami', email: 'ventes@atlas.ma', phone: '0661 06 00 00' });
  await page.click('.sup-form button[type="submit"]');
  await waitForToast(page, 'Fournisseur ajouté avec succès.');
  assert.deepEqual(await takeAllToasts(page), []);
  assert.equal(await page.$('.sup-form'), null);

  await page.click('.sup-add');
  await fill({ name: 'Sud Négoce', phone: '0522 11 22 33' });
  await page.click('.sup-form button[type="submit"]');
  await card('Sud Négoce').waitFor();
  assert.deepEqual(await cardNames(), ['Sud Négoce', 'Atlas Distribution', 'Inconnue']);
  // Only the lines that are there: no contact and no e-mail for Sud Négoce.
  assert.equal(await card('Sud Négoce').locator('.sup-contact, .sup-email').count(), 0);
  assert.equal(await card('Atlas Distribution').locator('.sup-contact').textContent(), 'Contact : Karim Alami');

  await card('Sud Négoce').locator('button[title="Modifier"]').click();
  assert.equal(await page.textContent('.sup-form h2'), 'Modifier le fournisseur');
  assert.equal(await page.inputValue('.sup-form input[name="phone"]'), '0522 11 22 33');
  await fill({ contact: 'Nadia' });
  await page.click('.sup-form button[type="submit"]');
  await waitForToast(page, 'Fournisseur mis à jour avec succès.');
  const stored = (await suppliers()).find((r) => r.name === 'Sud Négoce');
  assert.deepEqual([stored.contact_person, stored.email, stored.phone], ['Nadia', '', '0522 11 22 33']);

  await page.fill('input[name="sup-search"]', '06');
  assert.deepEqual(await cardNames(), ['Atlas Distribution']);
  await page.fill('input[name="sup-search"]', 'nadia');
  assert.deepEqual(await cardNames(), ['Sud Négoce']);
  await page.fill('input[name="sup-search"]', 'zzz');
  assert.equal(await page.textContent('.sup-empty'), 'Aucun fournisseur ne correspond à votre recherche.');
  await page.fill('input[name="sup-search"]', '');
});

/** Three products of the supplier, each with a movement, and an alert on the first. */
async function threeProducts(supplierId) {
  for (const name of ['Café', 'Thé', 'Sucre']) {
    const { lastInsertId } = await execute(
      page,
      'INSERT INTO inventory_items (name, quantity, supplier_id) VALUES ($1, 5, $2)',
      [name, supplierId],
    );
    await execute(
      page,
      "INSERT INTO stock_movements (item_id, quantity_change, movement_type, date) VALUES ($1, 5, 'restock', '2026-01-02')",
      [lastInsertId],
    );
  }
  await execute(page, 'INSERT INTO stock_alerts (item_id) SELECT min(id) FROM inventory_items WHERE supplier_id = $1', [
    supplierId,
  ]);
}

const TABLES = ['suppliers', 'inventory_items', 'stock_movements', 'stock_alerts', 'cheques', 'cheque_payments'];

test('a deletion that fails midway deletes nothing and says so', async () => {
  const atlas = (await suppliers()).find((r) => r.name === 'Atlas Distribution').id;
  await threeProducts(atlas);
  await page.click('aside a[href="#/"]');
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  await openSuppliers();
  const before = await snapshot(page, TABLES);
  // The third product's deletion fails: two products and their movements have gone by then.
  await execute(
    page,
    `CREATE TRIGGER fail_third_product BEFORE DELETE ON inventory_items
     WHEN (SELECT count(*) FROM inventory_items WHERE supplier_id = OLD.supplier_id) = 1
     BEGIN SELECT RAISE(ABORT, 'injected failure'); END`,
  );
  try {
    await card('Atlas Distribution').locator('button[title="Supprimer"]').click();
    await page.click('[role="dialog"] button[data-tone="danger"]');
    await waitForToast(page, 'Erreur lors de la suppression du fournisseur.');
  } finally {
    await execute(page, 'DROP TRIGGER fail_third_product');
  }
  assert.deepEqual(await snapshot(page, TABLES), before);
  assert.ok(page.logs.some((l) => l.startsWith('[VORN] remove supplier failed')));
});

test('deleting a supplier with 3 products asks exactly, then takes the products and their movements', async () => {
  await card('Atlas Distribution').waitFor();
  assert.equal(await card('Atlas Distribution').locator('.sup-count').textContent(), '3 produits référencés');
  await card('Atlas Distribution').locator('button[title="Supprimer"]').click();
  const dialog = page.locator('[role="dialog"]');
  assert.equal(await dialog.locator('h2').textContent(), 'Supprimer le fournisseur');
  assert.equal(
    await dialog.locator('p').textContent(),
    'Voulez-vous vraiment supprimer le fournisseur "\u2068Atlas Distribution\u2069" ? Il référence 3 produits. Cette action est irréversible.',
  );
  await dialog.locator('button[data-tone="danger"]').click();
  await page.waitForFunction(
    () => ![...document.querySelectorAll('.sup-name')].some((h) => h.textContent === 'Atlas Distribution'),
  );
  assert.deepEqual(await select(page, 'SELECT count(*) AS n FROM inventory_items'), [{ n: 0 }]);
  assert.deepEqual(await select(page, 'SELECT count(*) AS n FROM stock_movements'), [{ n: 0 }]);
  assert.deepEqual(await select(page, 'SELECT count(*) AS n FROM stock_alerts'), [{ n: 0 }]);

  // Without products the message ends plainly.
  await card('Sud Négoce').locator('button[title="Supprimer"]').click();
  assert.equal(
    await dialog.locator('p').textContent(),
    'Voulez-vous vraiment supprimer le fournisseur "\u2068Sud Négoce\u2069" ? Cette action est irréversible.',
  );
  await dialog.locator('button', { hasText: 'Annuler' }).click();
});

test('a supplier that has become a cheque counterparty since the list loaded is protected', async () => {
  const sud = (await suppliers()).find((r) => r.name === 'Sud Négoce').id;
  await execute(page, 'UPDATE suppliers SET name = $1 WHERE id = $2', [' la banque ', sud]);
  await card('Sud Négoce').locator('button[title="Supprimer"]').click();
  await waitForToast(page, 'Ce fournisseur est requis pour les chèques et ne peut pas être supprimé.');
  assert.equal(await page.$('[role="dialog"]'), null);
  assert.equal((await suppliers()).filter((r) => r.id === sud).length, 1);
  await execute(page, 'UPDATE suppliers SET name = $1 WHERE id = $2', ['Sud Négoce', sud]);
});

test('screenshots in French and in Arabic, right to left', async () => {
  await execute(page, 'INSERT INTO suppliers (name, contact_person, email, phone) VALUES ($1, $2, $3, $4)', [
    'Atlas Distribution',
    'Karim Alami',
    'ventes@atlas.ma',
    '0661 06 00 00',
  ]);
  await page.click('aside a[href="#/"]');
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  await openSuppliers();
  await card('Atlas Distribution').waitFor();
  await clearToasts(page);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: path.join(shots, 'suppliers-fr.png') });

  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await page.textContent('[data-screen="suppliers"] h1'), 'الموردون');
  assert.equal(await card('Atlas Distribution').locator('.sup-count').textContent(), 'المنتجات المرتبطة: 0');
  // The tooltips stay French in every language.
  assert.equal(await card('Atlas Distribution').locator('button[title="Modifier"]').count(), 1);
  const tile = await card('Atlas Distribution').locator('.sup-name').boundingBox();
  const edit = await card('Atlas Distribution').locator('button[title="Modifier"]').boundingBox();
  assert.ok(edit.x < tile.x, 'the buttons stand at the left end of the card');
  await page.screenshot({ path: path.join(shots, 'suppliers-ar.png') });
  await page.selectOption('header select.lang-select', 'fr');
  assert.deepEqual(page.errors, []);
});
