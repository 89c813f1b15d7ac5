// Toasts as they appeared. A toast leaves the screen by itself after a few
// seconds (sooner than a busy machine may let a flow read it), so the flows
// read a log that the page keeps of every toast the moment it is drawn, and
// never what is still on screen.

/**
 * Runs in the page: records each toast once, when it is drawn, in
 * window.__toastLog as {id, kind, text, taken}. Installed before every load
 * of the page, and on the document already there.
 */
function installToastLog() {
  if (window.__toastLog) return;
  const log = [];
  window.__toastLog = log;
  const seen = new Set();
  const record = () => {
    for (const el of document.querySelectorAll('[data-toast-id]')) {
      const id = el.getAttribute('data-toast-id');
      if (seen.has(id)) continue;
      seen.add(id);
      log.push({ id, kind: el.getAttribute('data-kind'), text: el.textContent, taken: false });
    }
  };
  new MutationObserver(record).observe(document, { childList: true, subtree: true });
  record();
}

/** Keeps the log of toasts on every document the page loads from now on, and on the current one. */
export async function watchToasts(page) {
  await page.addInitScript(installToastLog);
  await page.evaluate(installToastLog);
}

/**
 * The match as plain data for the page: a text (exact), a RegExp, or {kind,
 * text, includes} where `text` is exact (or a RegExp) and `includes` a part.
 */
function toastMatch(match = {}) {
  const wanted = typeof match === 'string' || match instanceof RegExp ? { text: match } : match;
  const { kind, text, includes } = wanted;
  if (text instanceof RegExp) return { kind, includes, pattern: [text.source, text.flags] };
  return { kind, text, includes };
}

/**
 * Waits for the first toast not taken yet, in the order they appeared, that
 * matches (any toast when no match is given), marks it taken and gives
 * {id, kind, text} with the text trimmed. A toast is found whether it is
 * still on screen or has already gone.
 */
export async function takeToast(page, match, { timeout } = {}) {
  const handle = await page.waitForFunction(
    ({ kind, text, includes, pattern }) => {
      const re = pattern && new RegExp(pattern[0], pattern[1]);
      const found = (window.__toastLog ?? []).find(
        (t) =>
          !t.taken &&
          (kind === undefined || t.kind === kind) &&
          (text === undefined || t.text === text) &&
          (includes === undefined || t.text.includes(includes)) &&
          (re === undefined || re.test(t.text)),
      );
      if (!found) return null;
      found.taken = true;
      return { id: found.id, kind: found.kind, text: found.text.trim() };
    },
    toastMatch(match),
    { timeout },
  );
  return handle.jsonValue();
}

/** Closes the toast of this id when it is still on screen, and waits until it is gone. */
export async function dismissToast(page, id) {
  await page.evaluate((i) => document.querySelector(`[data-toast-id="${i}"]`)?.click(), id);
  await page.waitForFunction((i) => !document.querySelector(`[data-toast-id="${i}"]`), id);
}

/** The next toast that appeared ({kind, text}), closed if it is still on screen. */
export async function nextToast(page, match) {
  const { id, kind, text } = await takeToast(page, match);
  await dismissToast(page, id);
  return { kind, text };
}

/** The texts of the toasts that appeared and were not taken, in their order; all of them are taken. */
export const takeAllToasts = (page) =>
  page.evaluate(() =>
    (window.__toastLog ?? [])
      .filter((t) => !t.taken)
      .map((t) => {
        t.taken = true;
        return t.text;
      }),
  );
