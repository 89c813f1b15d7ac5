// Debian's Chromium, headless, driven by playwright-core. No browser is
// ever downloaded: the executable is the system's.
import { chromium } from 'playwright-core';

export const chromiumBin = process.env.CHROMIUM_BIN || '/usr/bin/chromium';

const FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Launches Chromium with a fresh, temporary profile (Playwright makes one per
 * launch). `options` adds launch options, e.g. `ignoreDefaultArgs:
 * ['--hide-scrollbars']` for a flow that measures scroll bars.
 */
export function launchBrowser(options = {}) {
  return chromium.launch({ executablePath: chromiumBin, headless: true, args: FLAGS, ...options });
}

/**
 * Opens the bridge's page in a new browser context and waits until the
 * shell's page API is installed. Console errors are collected on page.errors.
 */
export async function openPage(browser, bridge) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(bridge.url);
  await page.waitForFunction(() => typeof window.__SHELL__ === 'object');
  return page;
}

/** Evaluates a call of the page API; resolves {ok, value} or {ok:false, error, type}. */
export function settle(page, fn, arg) {
  return page.evaluate(
    async ([source, a]) => {
      // eslint-disable-next-line no-new-func
      const f = new Function(`return (${source});`)();
      try {
        return { ok: true, value: await f(a) };
      } catch (e) {
        return { ok: false, error: e, type: typeof e };
      }
    },
    [fn.toString(), arg],
  );
}
