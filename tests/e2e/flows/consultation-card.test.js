// The Settings screen's consultation card through the real host: Start on a
// free port with a PIN, the shown address equal to the host's status url and
// to what the QR code holds (decoded with jsqr), Stop, then Start again with
// the masked PIN untouched: the data stays behind the PIN. Screenshots of the
// running card in French and Arabic and of the stopped card go to
// <repo>/build/screenshots/settings-consultation-*.png.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { after, before, test } from 'node:test';
import jsQR from 'jsqr';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { loggedInPage, shots, waitForToast, clearToasts } from '../lib/shop.js';

let bridge;
let browser;
let page;
let port;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port: p } = s.address();
      s.close(() => resolve(p));
    });
  });
}

/** Status code of a GET on the consultation server. */
function status(p) {
  return new Promise((resolve, reject) => {
    http
      .get({ host: '127.0.0.1', port, path: p }, (res) => {
        res.resume();
        res.on('end', () => resolve(res.statusCode));
      })
      .on('error', reject);
  });
}

/** The text the card's QR code holds, read from its canvas pixels. */
async function qrText() {
  const { width, height, data } = await page.$eval('.consultation-card canvas', (c) => {
    const img = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: img.width, height: img.height, data: [...img.data] };
  });
  return jsQR(Uint8ClampedArray.from(data), width, height)?.data ?? null;
}

const card = '.consultation-card';

before(async () => {
  mkdirSync(shots, { recursive: true });
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge, { context: { viewport: { width: 1280, height: 1000 } } });
  await page.click('a[href="#/settings"]');
  await page.waitForSelector(`${card} [data-state="stopped"]`);
  port = await freePort();
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

test('Start shows the address and a QR code that both equal the host status url', async () => {
  await page.locator(card).screenshot({ path: path.join(shots, 'settings-consultation-stopped-fr.png') });
  await page.fill(`${card} input[name="monitor-port"]`, `${port}x`);
  assert.equal(await page.inputValue(`${card} input[name="monitor-port"]`), String(port));
  await page.fill(`${card} input[name="monitor-pin"]`, ' 1357 ');
  await page.click(`${card} button[name="monitor-start"]`);
  await waitForToast(page, 'Serveur de consultation démarré.');
  await page.waitForSelector(`${card} [data-state="running"]`);

  const { envelope } = await bridge.ipc('monitor_get_status');
  assert.equal(envelope.ok, true);
  const hostStatus = envelope.value;
  assert.equal(hostStatus.running, true);
  assert.equal(hostStatus.port, port);
  assert.equal(hostStatus.pin_set, true);
  const shown = (await page.textContent(`${card} .monitor-url`)).trim();
  assert.equal(shown, hostStatus.url);
  assert.match(shown, new RegExp(`^http://[0-9.]+:${port}$`));
  assert.equal(await qrText(), hostStatus.url);
  assert.match(await page.textContent(card), new RegExp(`Serveur actif sur le port ${port}`));
  assert.match(await page.textContent(card), /Un code PIN est requis/);
  assert.equal(await page.inputValue(`${card} input[name="monitor-pin"]`), '********');
  assert.equal(await page.isDisabled(`${card} input[name="monitor-port"]`), true);
  assert.equal(await page.textContent(`${card} button[name="monitor-start"]`), 'Démarré');

  // The url box selects its whole text on a click.
  await page.click(`${card} .monitor-url`);
  assert.equal(await page.evaluate(() => String(window.getSelection())), hostStatus.url);

  assert.equal(await status('/api/overview?pin='), 401);
  assert.equal(await status('/api/overview?pin=1357'), 200);
  await clearToasts(page);
  await page.locator(card).screenshot({ path: path.join(shots, 'settings-consultation-fr.png') });
});

test('Stop, then Start with the masked PIN untouched: the data still asks for the PIN', async () => {
  await page.click(`${card} button[name="monitor-stop"]`);
  await waitForToast(page, 'Serveur de consultation arrêté.');
  await page.waitForSelector(`${card} [data-state="stopped"]`);
  await assert.rejects(status('/api/overview?pin=1357'));
  assert.equal(await page.inputValue(`${card} input[name="monitor-pin"]`), '********');

  await page.click(`${card} input[name="monitor-enabled"]`);
  await waitForToast(page, 'Serveur de consultation démarré.');
  await page.waitForSelector(`${card} [data-state="running"]`);
  assert.equal(await status('/api/overview?pin='), 401);
  assert.equal(await status('/api/overview'), 401);
  assert.equal(await status('/api/overview?pin=1357'), 200);

  // Arabic: the card right to left, the address and port left to right.
  await clearToasts(page);
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForSelector(`${card} >> text=العرض على الهاتف`);
  assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
  assert.match(await page.textContent(card), new RegExp(`الخادم يعمل على المنفذ ${port}`));
  await page.locator(card).screenshot({ path: path.join(shots, 'settings-consultation-ar.png') });
  assert.deepEqual(page.errors, []);
});
