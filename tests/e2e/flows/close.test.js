// The window's close request and destroy: the process lives exactly as long
// as its window.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser, openPage } from '../lib/browser.js';

const bridges = [];
let browser;

async function freshPage() {
  const bridge = await startBridge();
  bridges.push(bridge);
  browser ??= await launchBrowser();
  const page = await openPage(browser, bridge);
  return { bridge, page };
}

after(async () => {
  await browser?.close();
  for (const b of bridges) await b.stop();
});

test('a close request reaches the page listener and leaves the window open until destroy', async () => {
  const { bridge, page } = await freshPage();
  await page.evaluate(async () => {
    window.__closeRequests = [];
    await window.__SHELL__.window.onCloseRequested((e) => window.__closeRequests.push(e));
  });

  await bridge.control('close');
  await page.waitForFunction(() => window.__closeRequests.length === 1);
  const request = await page.evaluate(() => window.__closeRequests[0]);
  assert.equal(request.event, 'shell://close-requested');
  assert.equal(bridge.running(), true);

  // A second request is delivered too; the page decides every time.
  await bridge.control('close');
  await page.waitForFunction(() => window.__closeRequests.length === 2);
  assert.equal(bridge.running(), true);

  const destroyed = await page.evaluate(() =>
    window.__SHELL__.window.destroy().then(
      () => 'resolved',
      (e) => e,
    ),
  );
  assert.equal(destroyed, 'resolved');
  assert.deepEqual(await bridge.exited, { code: 0, signal: null });
});

test('without a close listener a close request ends the process with code 0', async () => {
  // No page is opened: the interface itself listens for close requests as
  // soon as it is mounted, so with a page the outcome would depend on whether
  // the request came first.
  const bridge = await startBridge();
  bridges.push(bridge);
  await bridge.control('close');
  assert.deepEqual(await bridge.exited, { code: 0, signal: null });
});
