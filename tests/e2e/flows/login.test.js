// Logging in through the real host: the first start opens with the default
// credentials from config/, the Settings card stores new ones hashed and they
// hold across a restart on the same data folder, and a backup file resets a
// lost login while a file that is not a backup changes nothing.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { BACKUP_TABLES } from '../lib/shop.js';

const DB = 'sqlite:ormatis.db';
const defaults = JSON.parse(await readFile(path.join(repoRoot, 'config', 'default-credentials.json'), 'utf8'));

const INVALID = "Nom d'utilisateur ou mot de passe incorrect.";

let root;
let browser;
let bridge;
let page;

/**
 * Waits until the interface has taken over the login screen drawn from the
 * page's HTML (the root is no longer busy): its database is open from then on.
 */
const takenOver = () => page.waitForSelector('#root:not([aria-busy]) input[name="username"]');

/**
 * Starts the bridge on the shared data folder and opens its page on the login
 * screen. With `holdScript` the interface's script is held back, as on a busy
 * machine where it comes late: the login screen is the one drawn from the
 * page, and the function resolved with lets the script through.
 */
async function start({ holdScript = false } = {}) {
  bridge = await startBridge({ root });
  const context = await browser.newContext();
  page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  if (!holdScript) {
    await page.goto(bridge.url);
    await takenOver();
    return () => {};
  }
  const held = new Promise((resolve) => {
    // Only this load's script: a later reload of the page fetches it freely.
    page.route(/\/assets\/index-[^/]*\.js$/, (route) => resolve(() => route.continue()), { times: 1 });
  });
  // The held script keeps the page's load event from coming.
  await page.goto(bridge.url, { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#root[aria-busy="true"] input[name="username"]');
  return held;
}

async function restart(options) {
  await page.context().close();
  await bridge.stop();
  return start(options);
}

before(async () => {
  root = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-login-'));
  browser = await launchBrowser();
  await start();
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

const select = (query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.select(db, q, v), [DB, query, values]);
const authRows = () => select('SELECT id, username, password FROM auth_settings ORDER BY id');

/**
 * Submits the login form; resolves with the error shown, or null once the
 * dashboard is there. `submitted` runs once the submit button is pressed.
 */
async function logIn(username, password, { submitted } = {}) {
  await page.fill('input[name="username"]', username);
  await page.fill('input[name="password"]', password);
  await page.click('button[type="submit"]');
  submitted?.();
  // A submit pressed on the login screen drawn from the page is held until
  // the interface has taken the screen over (the root then stops being busy)
  // and is checked then. The check is over when the button is enabled again
  // (or the frame replaced the screen).
  await page.waitForFunction(() => {
    if (document.getElementById('root')?.hasAttribute('aria-busy')) return false;
    const button = document.querySelector('button[type="submit"]');
    return !button || !button.disabled;
  });
  const alert = await page.$('[role="alert"]');
  if (alert) return alert.textContent();
  await page.waitForSelector('[data-screen="dashboard"]', { state: 'attached' });
  return null;
}

/** Writes a backup in the snapshot's form, made from this very database, and gives its path. */
async function writeBackup() {
  const data = {};
  for (const table of BACKUP_TABLES) data[table] = await select(`SELECT * FROM "${table}" ORDER BY id`);
  const backup = path.join(root, 'ormatis-backup-20260102-030405.json');
  await writeFile(
    backup,
    JSON.stringify({ app: 'tavrune-manager', format: 1, exportedAt: new Date().toISOString(), data }, null, 2),
  );
  return backup;
}

/** Back to a fresh login screen: the logged-in flag lives in memory only. */
async function backToLogin() {
  await page.reload();
  await takenOver();
}

test('bad input is refused, and the first start opens with the default credentials', async () => {
  assert.deepEqual(await authRows(), []);
  assert.equal(await logIn(defaults.username, `${defaults.password}x`), INVALID);
  // An empty field is a wrong pair like any other.
  assert.equal(await logIn('', defaults.password), INVALID);
  assert.equal(await logIn(defaults.username, ''), INVALID);
  assert.equal(await page.locator('[data-screen]').count(), 0);

  assert.equal(await logIn(` ${defaults.username.toUpperCase()} `, defaults.password), null);
  // Logging in writes nothing; the default pair is never stored.
  assert.deepEqual(await authRows(), []);
  assert.deepEqual(page.errors, []);
});

test('credentials saved from the Settings card are stored hashed and hold after a restart', async () => {
  await page.click('a[href="#/settings"]');
  const save = page.locator('.credentials-card button[type="submit"]');
  // The Settings screen's code loads on its first visit.
  await save.waitFor();
  await page.waitForFunction(() => !document.querySelector('.credentials-card button[type="submit"]').disabled);
  assert.equal(await page.inputValue('.credentials-card input[name="username"]'), defaults.username);
  assert.equal(await page.inputValue('.credentials-card input[name="password"]'), '');

  await page.fill('.credentials-card input[name="username"]', '  Gérant ');
  await page.fill('.credentials-card input[name="password"]', 'Nouveau mot 7');
  await save.click();
  await page.waitForSelector('text=Identifiants mis à jour.');

  const [row, ...others] = await authRows();
  assert.deepEqual(others, []);
  assert.equal(row.username, 'Gérant');
  assert.match(row.password, /^pbkdf2-sha256\$\d+\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$/);
  assert.ok(!row.password.includes('Nouveau'));

  // A save that leaves the password field empty keeps the stored hash.
  assert.equal(await page.inputValue('.credentials-card input[name="password"]'), '');
  await page.waitForSelector('text=Identifiants mis à jour.', { state: 'detached' });
  await save.click();
  await page.waitForSelector('text=Identifiants mis à jour.');
  assert.deepEqual(await authRows(), [row]);

  // After the restart the credentials are typed and submitted before the
  // interface has taken the login screen over, as on a busy machine.
  const letScriptThrough = await restart({ holdScript: true });
  assert.equal(await logIn(defaults.username, defaults.password, { submitted: letScriptThrough }), INVALID);
  assert.equal(await logIn('gérant', 'Nouveau mot 7'), null);
  assert.deepEqual(await authRows(), [row]);
  assert.deepEqual(page.errors, []);
});

test('a file that is not a backup changes nothing; a backup file resets the login', async () => {
  await backToLogin();
  const before = await authRows();

  const notBackup = path.join(root, 'notes.json');
  await writeFile(notBackup, JSON.stringify({ app: 'other-program', data: { clients: [] } }));
  await bridge.control('dialog', { kind: 'open', answer: notBackup });
  await page.click('text=Mot de passe oublié ?');
  await page.fill('input[name="new_username"]', 'Nadia');
  await page.fill('input[name="new_password"]', 'Récupéré 9');
  await page.click('text=Choisir une sauvegarde et réinitialiser');
  const refused = await page.waitForSelector('[role="status"][data-kind="error"]');
  assert.equal(await refused.textContent(), "Ce fichier n'est pas une sauvegarde Ormatis valide.");
  assert.deepEqual(await authRows(), before);

  const backup = await writeBackup();
  await bridge.control('dialog', { kind: 'open', answer: backup });
  await page.fill('input[name="new_username"]', '  Nadia ');
  await page.fill('input[name="new_password"]', 'Récupéré 9');
  await page.click('text=Choisir une sauvegarde et réinitialiser');
  const done = await page.waitForSelector('[role="status"][data-kind="ok"]');
  assert.equal(await done.textContent(), 'Identifiants réinitialisés. Connectez-vous avec « Nadia ».');

  const [row] = await authRows();
  assert.equal(row.id, before[0].id);
  assert.equal(row.username, 'Nadia');
  assert.match(row.password, /^pbkdf2-sha256\$/);
  assert.notEqual(row.password, before[0].password);

  const { dialogs } = await bridge.control('log');
  const opens = dialogs.filter((d) => d.kind === 'open');
  assert.equal(opens.length, 2);
  assert.equal(opens[0].options.title, 'Sélectionnez un fichier de sauvegarde Ormatis');
  assert.deepEqual(opens[0].options.filters, [{ name: 'JSON', extensions: ['json'] }]);

  assert.equal(await logIn('Gérant', 'Nouveau mot 7'), INVALID);
  assert.equal(await logIn('nadia', 'Récupéré 9'), null);
  assert.deepEqual(page.errors, []);
});

test('a one-letter user name typed into the emptied recovery field is kept as its capital', async () => {
  await backToLogin();
  await bridge.control('dialog', { kind: 'open', answer: await writeBackup() });
  await page.click('text=Mot de passe oublié ?');
  const name = page.locator('input[name="new_username"]');
  // Emptied, left, and typed into again: the field was empty when focus came back.
  await name.fill('');
  await page.locator('input[name="new_password"]').focus();
  await name.focus();
  await page.keyboard.type('b');
  assert.equal(await name.inputValue(), 'B');
  await page.fill('input[name="new_password"]', 'Une lettre 1');
  await page.click('text=Choisir une sauvegarde et réinitialiser');
  const done = await page.waitForSelector('[role="status"][data-kind="ok"]');
  assert.equal(await done.textContent(), 'Identifiants réinitialisés. Connectez-vous avec « B ».');
  assert.equal(await name.inputValue(), 'B');
  const rows = await authRows();
  assert.deepEqual(
    rows.map((r) => r.username),
    ['B'],
  );

  assert.equal(await logIn('b', 'Une lettre 1'), null);
  assert.deepEqual(page.errors, []);
});
