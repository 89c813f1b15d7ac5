// USB drives through the real host, on a fake system tree (mountinfo, sysfs,
// udev records and real mount-point folders in a temporary folder that the
// bridge reads instead of the machine's own): the prompt at login, Yes making
// the stick's backup folder and approving it, a stick added later announced
// by the watcher thread, and the Settings screen's USB card. No real drive is
// touched. Screenshots of the card in French and Arabic go to
// <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { mkdir, mkdtemp, rm, stat, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, loggedInPage, shots } from '../lib/shop.js';
import { nextToast, takeToast } from '../lib/toasts.js';

let tree;
let browser;
let bridge;
let page;
let mountinfo = '';
let nextId = 100;

/** One removable stick: its partition in sysfs, its udev record, its mount point and mountinfo line. */
async function plugStick({ dev, disk, label, uuid, name, options = 'rw,nosuid,nodev' }) {
  const diskDir = path.join(tree, 'sys/devices/fake', disk);
  await mkdir(path.join(diskDir, `${disk}1`), { recursive: true });
  await writeFile(path.join(diskDir, 'removable'), '1\n');
  await writeFile(path.join(diskDir, `${disk}1`, 'partition'), '1\n');
  await mkdir(path.join(tree, 'sys/dev/block'), { recursive: true });
  await symlink(path.join(diskDir, `${disk}1`), path.join(tree, 'sys/dev/block', dev));
  await mkdir(path.join(tree, 'udev'), { recursive: true });
  await writeFile(
    path.join(tree, 'udev', `b${dev}`),
    `E:ID_FS_LABEL=${label}\nE:ID_FS_UUID=${uuid}\nE:ID_FS_TYPE=vfat\n`,
  );
  const point = path.join(tree, 'mnt', name);
  await mkdir(point, { recursive: true });
  mountinfo += `${nextId++} 25 ${dev} / ${point} ${options} shared:1 - vfat /dev/${disk}1 rw,fmask=0022\n`;
  await writeFile(path.join(tree, 'mountinfo'), mountinfo);
  return point;
}

const dialog = () => page.locator('[role="dialog"]');

const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('__ormatis_autosave') ?? 'null'));

let first;

before(async () => {
  mkdirSync(shots, { recursive: true });
  tree = await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-usb-'));
  await writeFile(path.join(tree, 'mountinfo'), '');
  first = await plugStick({ dev: '8:17', disk: 'sdz', label: 'BACKUP', uuid: '1A2B-3C4D', name: 'BACKUP' });
  bridge = await startBridge({ env: { TAVRUNE_BRIDGE_DRIVES: tree } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  if (tree) await rm(tree, { recursive: true, force: true });
});

test('a stick present at login is offered; Yes makes its backup folder and approves it', async () => {
  page = await loggedInPage(browser, bridge);
  await dialog().waitFor();
  const text = await dialog().textContent();
  assert.match(text, /Clé USB détectée/);
  assert.ok(text.includes(`Une clé USB a été détectée : \u2068BACKUP (${first}/)\u2069.`), text);
  assert.ok(text.includes('Voulez-vous l’utiliser comme dossier de sauvegarde automatique ?'), text);
  const yes = dialog().locator('button', { hasText: 'Oui, utiliser cette clé' });
  assert.equal(await yes.getAttribute('data-tone'), 'primary'); // not a danger dialog
  await yes.click();

  const folder = `${first}/Tavrune Manager Backup`;
  assert.deepEqual(await nextToast(page), {
    kind: 'success',
    text: `Sauvegarde automatique enregistrée sur : \u2068${folder}\u2069`,
  });
  assert.ok((await stat(folder)).isDirectory());
  const settings = await stored();
  assert.equal(settings.folder, folder);
  assert.deepEqual(settings.approvedDrives, ['1A2B3C4D']);
});

let second;
let locked;

test('sticks plugged in later are announced: a writable one is offered, a read-only one reported', async () => {
  second = await plugStick({ dev: '8:33', disk: 'sdy', label: 'SECOND', uuid: '5555-6666', name: 'SECOND' });
  locked = await plugStick({
    dev: '8:49',
    disk: 'sdx',
    label: 'LOCKED',
    uuid: '7777-8888',
    name: 'LOCKED',
    options: 'ro,nosuid',
  });
  await dialog().waitFor({ timeout: 15_000 });
  assert.ok((await dialog().textContent()).includes(`SECOND (${second}/)`));
  await dialog().locator('button', { hasText: 'Non merci' }).click();
  await takeToast(
    page,
    { includes: `La clé \u2068${locked}/\u2069 est en lecture seule et ne peut pas être utilisée.` },
    { timeout: 15_000 },
  );
  await clearToasts(page);
  assert.deepEqual((await stored()).approvedDrives, ['1A2B3C4D']);
});

test('the Settings USB card lists the drives and makes one the backup folder', async () => {
  await page.click('a[href="#/settings"]');
  await page.waitForSelector('.usb-card button[name="usb-scan"]');
  await page.click('.usb-card button[name="usb-scan"]');
  await page.waitForSelector('.usb-card .usb-drive');
  const rows = await page.$$eval('.usb-card .usb-drive', (items) =>
    items.map((li) => ({
      path: li.querySelector('.usb-path').textContent,
      label: li.querySelector('.usb-label').textContent,
      usable: !li.querySelector('button[name="usb-use"]').disabled,
    })),
  );
  assert.deepEqual(rows, [
    { path: `${first}/`, label: 'BACKUP', usable: true },
    { path: `${locked}/`, label: 'LOCKED — Lecture seule', usable: false },
    { path: `${second}/`, label: 'SECOND', usable: true },
  ]);
  await page.$eval('.usb-card', (card) => card.scrollIntoView({ block: 'end' }));
  await page.screenshot({ path: path.join(shots, 'settings-usb-fr.png') });

  await page.locator('.usb-card .usb-drive', { hasText: 'SECOND' }).locator('button[name="usb-use"]').click();
  const folder = `${second}/Tavrune Manager Backup`;
  assert.deepEqual(await nextToast(page), {
    kind: 'success',
    text: `Sauvegarde automatique enregistrée sur : \u2068${folder}\u2069`,
  });
  await page.waitForFunction((f) => document.querySelector('.backup-card')?.textContent.includes(f), folder);
  const settings = await stored();
  assert.equal(settings.folder, folder);
  assert.deepEqual(settings.approvedDrives, ['1A2B3C4D', '55556666']);

  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForSelector('.usb-card >> text=النسخ الاحتياطي على مفتاح USB');
  assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
  assert.ok((await page.textContent('.usb-card')).includes('LOCKED — للقراءة فقط'));
  await clearToasts(page);
  await page.$eval('.usb-card', (card) => card.scrollIntoView({ block: 'end' }));
  await page.screenshot({ path: path.join(shots, 'settings-usb-ar.png') });
  assert.deepEqual(page.errors, []);
});
