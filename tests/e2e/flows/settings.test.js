// The Settings screen's automatic backup through the real host: the status
// and the stored settings follow the presets, the custom period and the
// switch; an immediate backup lands in <HOME>/Documents/Tavrune Manager
// Backup; a chosen folder is used, and one that cannot be created gives way
// to the default folder, which the card then shows.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, defaultCredentials, loggedInPage, shots } from '../lib/shop.js';
import { nextToast, takeAllToasts } from '../lib/toasts.js';

let browser;
let bridge;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  browser = await launchBrowser();
  bridge = await startBridge();
  page = await loggedInPage(browser, bridge);
  await page.click('a[href="#/settings"]');
  await page.waitForSelector('.backup-card .backup-status');
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

const card = () => page.locator('.backup-card');
const status = () => card().locator('.backup-status').textContent();
const folderBox = () => card().locator('.backup-folder-path').textContent();
const stored = () => page.evaluate(() => localStorage.getItem('__ormatis_autosave'));

/** The next toast that appeared, waited for and closed. */
const toast = (match) => nextToast(page, match);

const success = (text) => ({ kind: 'success', text });

test('the period follows the presets, the custom field and the switch, and is stored', async () => {
  const defaultFolder = path.join(bridge.home, 'Documents', 'Tavrune Manager Backup');
  assert.equal(await status(), 'Sauvegarde automatique toutes les 2 heures.');
  await page.waitForFunction((f) => document.querySelector('.backup-folder-path')?.textContent === f, defaultFolder);
  assert.match(await card().textContent(), /Dossier par défaut \(aucun dossier personnalisé\) :/);
  assert.equal(await card().locator('button[name="reset-folder"]').count(), 0);
  assert.equal(await card().locator('button[name="preset-2"]').getAttribute('aria-pressed'), 'true');

  await card().locator('button[name="preset-1"]').click();
  assert.deepEqual(await toast(), success('Sauvegarde automatique réglée sur toutes les heures.'));
  assert.equal(await stored(), '{"enabled":true,"hours":1,"folder":"","approvedDrives":[]}');
  assert.equal(await status(), 'Sauvegarde automatique toutes les heures.');

  // The custom period: the status follows the field before Apply.
  await card().locator('button[name="preset-custom"]').click();
  assert.equal(await card().locator('button[name="preset-1"]').getAttribute('aria-pressed'), 'false');
  const field = card().locator('input[name="autosave-hours"]');
  await field.fill('0.5');
  assert.equal(await status(), 'Sauvegarde automatique toutes les 30 min.');
  assert.equal(JSON.parse(await stored()).hours, 1);
  await card().locator('button[name="apply-hours"]').click();
  assert.deepEqual(await toast(), success('Sauvegarde automatique réglée sur toutes les 30 min.'));
  assert.equal(JSON.parse(await stored()).hours, 0.5);
  await field.fill('1.5');
  assert.equal(await status(), 'Sauvegarde automatique toutes les 1.5 heure.');
  await card().locator('button[name="apply-hours"]').click();
  assert.deepEqual(await toast(), success('Sauvegarde automatique réglée sur toutes les 1.5 heure.'));
  assert.equal(await stored(), '{"enabled":true,"hours":1.5,"folder":"","approvedDrives":[]}');

  // Off: the period block goes inert and the status says so.
  await card().getByText('Activer la sauvegarde automatique').click();
  assert.deepEqual(await toast(), success('Sauvegarde automatique désactivée.'));
  assert.equal(await status(), 'La sauvegarde automatique est désactivée.');
  assert.equal(JSON.parse(await stored()).enabled, false);
  assert.equal(await card().locator('button[name="preset-4"]').isDisabled(), true);
  await card().getByText('Activer la sauvegarde automatique').click();
  assert.deepEqual(await toast(), success('Sauvegarde automatique réglée sur toutes les 1.5 heure.'));
});

test('back up now writes a compact snapshot in the default folder', async () => {
  // After a new login the stored period, which is no preset, shows in custom mode.
  await page.reload();
  await page.fill('input[name="username"]', defaultCredentials.username);
  await page.fill('input[name="password"]', defaultCredentials.password);
  await page.press('input[name="password"]', 'Enter');
  await page.click('a[href="#/settings"]');
  await page.waitForSelector('.backup-card .backup-status');
  assert.equal(await card().locator('button[name="preset-custom"]').getAttribute('aria-pressed'), 'true');
  assert.equal(await card().locator('input[name="autosave-hours"]').inputValue(), '1.5');

  const defaultFolder = path.join(bridge.home, 'Documents', 'Tavrune Manager Backup');
  const before = await readdir(defaultFolder).catch(() => []);
  await card().locator('button[name="backup-now"]').click();
  const outcome = await toast();
  assert.equal(outcome.kind, 'success');
  const m = /^Sauvegarde locale créée : \u2068(.*)\u2069$/.exec(outcome.text);
  assert.ok(m, outcome.text);
  assert.equal(path.dirname(m[1]), defaultFolder);
  assert.match(path.basename(m[1]), /^autosave-\d{13}\.json$/);
  const after = await readdir(defaultFolder);
  assert.deepEqual(
    after.filter((f) => !before.includes(f)),
    [path.basename(m[1])],
  );
  const text = await readFile(m[1], 'utf8');
  assert.ok(!text.includes('\n'), 'written compact');
  const snapshot = JSON.parse(text);
  assert.equal(snapshot.app, 'tavrune-manager');
  assert.ok(Array.isArray(snapshot.data.suppliers));
  assert.deepEqual(page.errors, []);
});

test('a chosen folder is used; one that cannot be created gives way to the default folder', async () => {
  const defaultFolder = path.join(bridge.home, 'Documents', 'Tavrune Manager Backup');
  const chosen = path.join(bridge.root, 'chosen');
  mkdirSync(chosen);
  await bridge.control('dialog', { kind: 'open', answer: chosen });
  await card().locator('button[name="choose-folder"]').click();
  assert.deepEqual(await toast(), success(`Dossier de sauvegarde défini : \u2068${chosen}\u2069`));
  assert.equal(await folderBox(), chosen);
  assert.match(await card().textContent(), /Dossier personnalisé :/);
  assert.equal(JSON.parse(await stored()).folder, chosen);
  const { dialogs } = await bridge.control('log');
  assert.equal(dialogs.at(-1).options.directory, true);
  assert.equal(dialogs.at(-1).options.title, 'Choisir le dossier de sauvegarde automatique');

  await card().locator('button[name="backup-now"]').click();
  const written = await toast();
  assert.match(written.text, new RegExp(`^Sauvegarde locale créée : \u2068${chosen}/autosave-\\d{13}\\.json\u2069$`));

  // A cancelled dialog changes nothing and says nothing.
  await card().locator('button[name="choose-folder"]').click();
  await page.waitForTimeout(300);
  assert.deepEqual(await takeAllToasts(page), []);
  assert.equal(JSON.parse(await stored()).folder, chosen);

  // Reset: back to the default folder.
  await card().locator('button[name="reset-folder"]').click();
  assert.deepEqual(await toast(), success('Dossier de sauvegarde réinitialisé (par défaut).'));
  assert.equal(await folderBox(), defaultFolder);
  assert.equal(await card().locator('button[name="reset-folder"]').count(), 0);

  // A folder under a plain file cannot be created: the backup falls back.
  const plain = path.join(bridge.root, 'plain');
  await writeFile(plain, 'x');
  const broken = path.join(plain, 'sub');
  await bridge.control('dialog', { kind: 'open', answer: [broken] });
  await card().locator('button[name="choose-folder"]').click();
  assert.deepEqual(await toast(), success(`Dossier de sauvegarde défini : \u2068${broken}\u2069`));
  assert.equal(await folderBox(), broken);
  await card().locator('button[name="backup-now"]').click();
  // The USB watcher tells for ten seconds that the backup left the missing
  // folder, beside the backup's own toast, which goes sooner.
  const notice = await toast({ kind: 'error', includes: 'introuvable' });
  assert.equal(
    notice.text,
    `Dossier de sauvegarde \u2068${broken}\u2069 introuvable (clé USB retirée ?). La sauvegarde a été enregistrée dans : \u2068${defaultFolder}\u2069`,
  );
  const fallback = await toast({ kind: 'success' });
  const fell = /^Sauvegarde locale créée : \u2068(.*autosave-\d{13}\.json)\u2069$/.exec(fallback.text);
  assert.ok(fell, fallback.text);
  assert.equal(path.dirname(fell[1]), defaultFolder);
  await page.waitForFunction((f) => document.querySelector('.backup-folder-path')?.textContent === f, defaultFolder);
  assert.match(await card().textContent(), /Dossier par défaut/);
  assert.equal(JSON.parse(await stored()).folder, '');
  assert.ok(page.logs.some((l) => l.startsWith('[autosave] custom folder write failed, falling back to default')));
  assert.deepEqual(page.errors, []);
});

test('screenshots in French and Arabic', async () => {
  await clearToasts(page);
  // Tall enough for both cards whole: the screen scrolls inside the frame.
  await page.setViewportSize({ width: 1280, height: 1250 });
  await page.screenshot({ path: path.join(shots, 'settings-fr.png'), fullPage: true });
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForSelector('.backup-card >> text=النسخ الاحتياطي التلقائي كل 1.5 ساعة.');
  assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
  assert.equal(await page.locator('.page-header h1').textContent(), 'الإعدادات');
  await page.screenshot({ path: path.join(shots, 'settings-ar.png'), fullPage: true });
  await page.selectOption('header select.lang-select', 'fr');
});
