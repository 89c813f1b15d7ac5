// The About screen and the update path through the real host: the bridge's
// updater is pointed at a loopback HTTPS server run here, with a certificate
// and a signing key made for this run, and at a scratch file in place of the
// program. A check finds 1.0.17, the installation is confirmed, its progress
// shown and the scratch file replaced; a package with one byte changed after
// signing, and an older release's validly signed package offered again as
// 1.0.17, are refused and leave the file as it was. Screenshots in French and
// Arabic go to <repo>/build/screenshots/.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startBridge } from '../lib/bridge.js';
import { launchBrowser } from '../lib/browser.js';
import { clearToasts, loggedInPage, waitForToast } from '../lib/shop.js';

const shots = path.join(repoRoot, 'build', 'screenshots');

// --- signing, as the maintainer's minisign does it ("ED": the BLAKE2b-512 hash is signed)
const { privateKey, publicKey } = crypto.generateKeyPairSync('ed25519');
const keyId = crypto.randomBytes(8);
const rawPublic = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
const publicKeyFile = `untrusted comment: minisign public key\n${Buffer.concat([Buffer.from('Ed'), keyId, rawPublic]).toString('base64')}\n`;

// The trusted comment names the release, as the README's recipe signs it;
// the program accepts a package only for the version its comment names.
function sign(data, comment = 'tavrune-manager 1.0.17') {
  const digest = crypto.createHash('blake2b512').update(data).digest();
  const signature = crypto.sign(null, digest, privateKey);
  const global = crypto.sign(null, Buffer.concat([signature, Buffer.from(comment)]), privateKey);
  const file =
    'untrusted comment: signature from minisign secret key\n' +
    `${Buffer.concat([Buffer.from('ED'), keyId, signature]).toString('base64')}\n` +
    `trusted comment: ${comment}\n${global.toString('base64')}\n`;
  return Buffer.from(file).toString('base64');
}

let work;
let server;
let port;
let bridge;
let browser;
let page;
let target;
const routes = new Map();
// Random text, so that the package stays as large as the program once compressed.
const newProgram = `#!/bin/sh\n# tavrune-manager 1.0.17\n# ${crypto.randomBytes(600_000).toString('base64')}\n`;

function packageOf(program) {
  const dir = mkdtempSync(path.join(work, 'pkg-'));
  writeFileSync(path.join(dir, 'tavrune-manager'), program);
  execFileSync('tar', ['--format=ustar', '-czf', path.join(dir, 'p.tar.gz'), '-C', dir, 'tavrune-manager']);
  return readFileSync(path.join(dir, 'p.tar.gz'));
}

function publish(pkg, signature) {
  routes.set('/updates/latest.json', {
    type: 'application/json',
    body: JSON.stringify({
      version: '1.0.17',
      notes: 'Corrections du rapport mensuel.\nImpression plus rapide des factures.',
      pub_date: '2026-12-15T09:00:00Z',
      platforms: { 'linux-x86_64': { url: `https://localhost:${port}/tavrune-manager.tar.gz`, signature } },
    }),
  });
  routes.set('/tavrune-manager.tar.gz', { type: 'application/gzip', body: pkg, chunked: true });
}

// In a new page: checks for the update, confirms its installation and waits
// for the failure toast and the buttons to come back.
async function tryInstallAndFail() {
  await page.context().close();
  page = await loggedInPage(browser, bridge);
  await page.click('header a[href="#/about"]');
  await page.click('.about-check');
  await page.waitForSelector('.about-install');
  await page.click('.about-install');
  await page.click('button:has-text("Installer maintenant")');
  await waitForToast(page, "Échec de l'installation de la mise à jour.");
  await page.waitForSelector('.about-check:not([disabled])');
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  work = mkdtempSync(path.join(os.tmpdir(), 'tavrune-update-'));
  const key = path.join(work, 'key.pem');
  const cert = path.join(work, 'cert.pem');
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'ec',
      '-pkeyopt',
      'ec_paramgen_curve:P-256',
      '-nodes',
      '-days',
      '1',
      '-subj',
      '/CN=localhost',
      '-addext',
      'subjectAltName=DNS:localhost,IP:127.0.0.1',
      '-keyout',
      key,
      '-out',
      cert,
    ],
    { stdio: 'ignore' },
  );
  server = https.createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
    const route = routes.get(req.url);
    if (!route) {
      res.writeHead(404).end();
      return;
    }
    if (route.chunked) {
      // Sent in pieces, so that the page sees the download progress.
      res.writeHead(200, { 'Content-Type': route.type, 'Content-Length': route.body.length });
      let offset = 0;
      const next = () => {
        if (offset >= route.body.length) return res.end();
        res.write(route.body.subarray(offset, offset + 65536));
        offset += 65536;
        setTimeout(next, 120);
      };
      next();
      return;
    }
    res.writeHead(200, { 'Content-Type': route.type }).end(route.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  port = server.address().port;

  target = path.join(work, 'install', 'tavrune-manager');
  mkdirSync(path.dirname(target));
  writeFileSync(target, 'old program', { mode: 0o755 });
  bridge = await startBridge({
    env: {
      TAVRUNE_BRIDGE_UPDATE_ENDPOINT: `https://localhost:${port}/updates/latest.json`,
      TAVRUNE_BRIDGE_UPDATE_CA: cert,
      TAVRUNE_BRIDGE_UPDATE_PUBKEY: Buffer.from(publicKeyFile).toString('base64'),
      TAVRUNE_BRIDGE_UPDATE_TARGET: target,
    },
  });
  browser = await launchBrowser();
  page = await loggedInPage(browser, bridge);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const text = (selector) => page.$eval(selector, (el) => el.textContent);

test('the header link opens About with the running version', async () => {
  await page.click('header a[href="#/about"]');
  await page.waitForSelector('[data-screen="about"] .about-check');
  assert.equal(await text('[data-screen="about"] h1'), 'À propos');
  await page.waitForFunction(() => document.querySelector('.about-version')?.textContent.includes('1.0.16'));
  assert.equal(await text('.about-version'), 'Vous utilisez Tavrune Manager version 1.0.16.');
  assert.equal(await text('.about-version strong'), 'Tavrune Manager');
});

test('a check finds 1.0.17 with its notes; the install is confirmed, shows its progress and replaces the program', async () => {
  const pkg = packageOf(newProgram);
  publish(pkg, sign(pkg));
  await page.click('.about-check');
  await waitForToast(page, 'Une nouvelle version (1.0.17) est disponible.');
  assert.equal(await text('.about-install'), 'Installer la version 1.0.17');
  assert.equal(await text('.about-notes'), 'Corrections du rapport mensuel.\nImpression plus rapide des factures.');
  await clearToasts(page);
  await page.screenshot({ path: path.join(shots, 'about-fr.png') });

  await page.click('.about-install');
  // Every percentage the page draws is noted as it is drawn: polling from
  // here could miss them all on a busy machine.
  await page.evaluate(() => {
    const seen = (window.__percentsSeen = []);
    new MutationObserver(() => {
      const shown = document.querySelector('.about-percent')?.textContent;
      if (shown && seen[seen.length - 1] !== shown) seen.push(shown);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await page.click('button:has-text("Installer maintenant")');
  await page.waitForSelector('.about-progress');
  assert.equal(await page.$('.about-check'), null);
  await waitForToast(page, 'Mise à jour installée. Redémarrage…');
  await page.waitForFunction(() => document.querySelector('.about-percent')?.textContent === '100%');
  const seen = await page.evaluate(() => window.__percentsSeen);
  assert.ok(
    seen.some((p) => p !== '0%' && p !== '100%'),
    `progress seen: ${seen.join(' ')}`,
  );
  assert.equal(readFileSync(target, 'utf8'), newProgram);
  assert.equal(statSync(target).mode & 0o777, 0o755);
  // The screen stays busy: the program is about to restart.
  assert.ok(await page.$('.about-progress'));
});

test('a package changed after signing is refused, the file stays whole and the buttons return', async () => {
  writeFileSync(target, 'old program', { mode: 0o755 });
  const pkg = packageOf(newProgram);
  const signature = sign(pkg);
  const tampered = Buffer.from(pkg);
  tampered[Math.floor(tampered.length / 2)] ^= 0x01;
  publish(tampered, signature);

  await tryInstallAndFail();
  assert.equal(await page.$('.about-progress'), null);
  assert.equal(await page.$eval('.about-install', (b) => b.disabled), false);
  assert.equal(readFileSync(target, 'utf8'), 'old program');
  assert.ok(
    page.logs.some((l) => l.includes('signature does not match')),
    page.logs.join('\n'),
  );
});

test('an older release, validly signed, offered again as 1.0.17 is refused and the program stays byte for byte', async () => {
  const installed = Buffer.concat([Buffer.from('#!/bin/sh\n# installed\n'), crypto.randomBytes(4096)]);
  writeFileSync(target, installed, { mode: 0o755 });
  const older = packageOf('#!/bin/sh\n# tavrune-manager 1.0.15, with its known faults\n');
  publish(older, sign(older, 'tavrune-manager 1.0.15'));

  await tryInstallAndFail();
  assert.equal(await page.$('.about-progress'), null);
  assert.ok(readFileSync(target).equals(installed), 'the installed program is unchanged');
  assert.equal(statSync(target).mode & 0o777, 0o755);
  assert.ok(
    page.logs.some((l) => l.includes('not for this release')),
    page.logs.join('\n'),
  );
});

test('in Arabic the screen reads right to left', async () => {
  await clearToasts(page);
  await page.selectOption('header select.lang-select', 'ar');
  await page.waitForFunction(() => document.documentElement.dir === 'rtl');
  assert.equal(await text('.about-install'), 'تثبيت الإصدار 1.0.17');
  assert.equal(await text('.about-version'), 'أنت تستخدم Tavrune Manager الإصدار 1.0.16.');
  await page.screenshot({ path: path.join(shots, 'about-ar.png') });
});
