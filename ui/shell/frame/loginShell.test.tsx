import { act, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetDatabaseHandle } from '../../data/store/database';
import { getStoredLang, LANG_STORAGE_KEY, type Lang } from '../../i18n/lang';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { ensureBuiltinCounterparties } from '../../data/ops/counterparties';
import { boot } from './boot';
import { SHELL_HANDLE, showLoginShell, takeLoginShell, type LoginShell } from './loginShell';
import { loginShellMarkup, loginShellOptions, loginShellScript, withLoginShell } from './loginShellPage';

vi.mock('../../data/ops/counterparties', () => ({ ensureBuiltinCounterparties: vi.fn(async () => {}) }));

const LANGS: Lang[] = ['fr', 'ar', 'en'];
const ENTRY = './assets/index-test.js';
const entryScripts = () =>
  Array.from(document.head.querySelectorAll('script')).filter((s) => s.src.endsWith(ENTRY.slice(1)));
let root: HTMLElement;
let shell: FakeShell | undefined;

/** Writes the page as the build does: the empty root element, then one template per language. */
function writePage(markup: Record<Lang, string>) {
  root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  for (const lang of LANGS) {
    const template = document.createElement('template');
    template.setAttribute('data-login-shell', lang);
    template.innerHTML = markup[lang];
    document.body.append(template);
  }
}

const fixture = (lang: Lang) =>
  `<form data-lang="${lang}"><input name="username"><input name="password" type="password">` +
  `<button type="submit">go</button></form><select><option value="fr">fr</option><option value="en">en</option></select>`;

const handle = () => (window as unknown as Record<string, LoginShell | undefined>)[SHELL_HANDLE];

beforeEach(() => {
  forgetDatabaseHandle();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  vi.useRealTimers();
  handle()?.release(false);
  for (const script of entryScripts()) script.remove();
  shell?.uninstall();
  shell = undefined;
  document.body.replaceChildren();
  document.documentElement.removeAttribute('lang');
  document.documentElement.removeAttribute('dir');
  document.documentElement.classList.remove('lang-ar');
  localStorage.clear();
  document.title = '';
  vi.restoreAllMocks();
});

describe('the login screen drawn from the page', () => {
  const storageFails = () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage denied');
    });
  };
  it.each([
    ['Arabic stored', () => localStorage.setItem(LANG_STORAGE_KEY, 'ar'), 'ar', 'rtl'],
    ['English stored', () => localStorage.setItem(LANG_STORAGE_KEY, 'en'), 'en', 'ltr'],
    ['French stored', () => localStorage.setItem(LANG_STORAGE_KEY, 'fr'), 'fr', 'ltr'],
    ['nothing stored', () => {}, 'fr', 'ltr'],
    ['an unknown code stored', () => localStorage.setItem(LANG_STORAGE_KEY, 'de'), 'fr', 'ltr'],
    ['unreadable storage', storageFails, 'fr', 'ltr'],
  ] as const)('with %s, is drawn in the language the interface starts in', (_, store, lang, dir) => {
    store();
    const options = loginShellOptions(ENTRY);
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    showLoginShell(document, options);

    expect(getStoredLang()).toBe(lang);
    expect(root.querySelector('form')?.dataset.lang).toBe(lang);
    expect(document.documentElement.lang).toBe(lang);
    expect(document.documentElement.dir).toBe(dir);
    expect(document.documentElement.classList.contains('lang-ar')).toBe(lang === 'ar');
    expect(document.title).toBe(options.titles[lang]);
    expect(document.activeElement).toBe(root.querySelector('input[name="username"]'));
    expect(root.getAttribute('aria-busy')).toBe('true');
    // No copy is left behind in the page.
    expect(document.querySelectorAll('template')).toHaveLength(0);
    expect(takeLoginShell(root)?.lang).toBe(lang);
  });

  it('leaves a root element that is already filled, or a page without templates, to the interface', () => {
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    root.append(document.createElement('p'));
    showLoginShell(document, loginShellOptions(ENTRY));
    expect(root.querySelector('form')).toBeNull();
    expect(handle()).toBeUndefined();

    document.body.replaceChildren();
    root = document.createElement('div');
    root.id = 'root';
    document.body.append(root);
    showLoginShell(document, loginShellOptions(ENTRY));
    expect(root.childElementCount).toBe(0);
    expect(takeLoginShell(root)).toBeNull();
  });

  it('holds presses, submits and choices until released, then replays them in order', () => {
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    showLoginShell(document, loginShellOptions(ENTRY));
    const seen: string[] = [];
    const form = root.querySelector('form')!;
    const select = root.querySelector('select')!;
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      seen.push('submit');
    });
    select.addEventListener('change', () => seen.push(`change ${select.value}`));

    root.querySelector('button')!.click();
    select.value = 'en';
    select.dispatchEvent(new Event('change', { bubbles: true }));
    form.requestSubmit();
    expect(seen).toEqual([]);

    // Released by a later owner of the page, which does not hold them.
    const owner = takeLoginShell(root)!;
    owner.release(true);
    expect(seen).toEqual(['submit', 'change en', 'submit']);
    expect(root.hasAttribute('aria-busy')).toBe(false);
    expect(takeLoginShell(root)).toBeNull();
    owner.release(true);
    root.querySelector('button')!.click();
    expect(seen).toEqual(['submit', 'change en', 'submit', 'submit']);
  });

  it('drops what was held when released without replay', () => {
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    showLoginShell(document, loginShellOptions(ENTRY));
    const submits = vi.fn((e: Event) => e.preventDefault());
    root.querySelector('form')!.addEventListener('submit', submits);
    root.querySelector('button')!.click();
    takeLoginShell(root)!.release(false);
    expect(submits).not.toHaveBeenCalled();
  });

  it("starts the interface's script once the first frame is shown, or at once when it draws nothing", () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'requestAnimationFrame'] });
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    showLoginShell(document, loginShellOptions(ENTRY));
    expect(entryScripts()).toHaveLength(0);
    vi.advanceTimersToNextFrame();
    vi.advanceTimersByTime(1);
    expect(entryScripts()).toHaveLength(0);
    vi.advanceTimersToNextFrame();
    expect(entryScripts()).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(entryScripts().map((s) => [s.type, s.crossOrigin])).toEqual([['module', 'anonymous']]);
    vi.advanceTimersByTime(1000);
    expect(entryScripts()).toHaveLength(1);

    // A page that draws no frame (not shown) starts it after the delay.
    takeLoginShell(root)!.release(false);
    entryScripts()[0].remove();
    document.body.replaceChildren();
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    const frames = vi.spyOn(globalThis, 'requestAnimationFrame').mockImplementation(() => 0);
    showLoginShell(document, loginShellOptions(ENTRY));
    expect(frames).toHaveBeenCalled();
    vi.advanceTimersByTime(loginShellOptions(ENTRY).scriptDelayMs - 1);
    expect(entryScripts()).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(entryScripts()).toHaveLength(1);

    // Nothing to draw: at once.
    takeLoginShell(root)!.release(false);
    entryScripts()[0].remove();
    document.body.replaceChildren();
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    root.append(document.createElement('p'));
    showLoginShell(document, loginShellOptions(ENTRY));
    expect(entryScripts()).toHaveLength(1);
  });

  it('runs from its inline script text alone', () => {
    localStorage.setItem(LANG_STORAGE_KEY, 'en');
    writePage({ fr: fixture('fr'), ar: fixture('ar'), en: fixture('en') });
    new Function('document', loginShellScript(loginShellOptions(ENTRY)))(document);
    expect(root.querySelector('form')?.dataset.lang).toBe('en');
    expect(takeLoginShell(root)?.lang).toBe('en');
  });
});

describe('the built page', () => {
  const built = [
    '<html><head><title>T</title>',
    `<script type="module" crossorigin src="${ENTRY}"></script>`,
    '<link rel="stylesheet" crossorigin href="./assets/index.css"></head>',
    '<body><div id="root"></div></body></html>',
  ].join('\n');

  const sheet = (asset: string) =>
    asset === 'assets/index.css' ? '@font-face{src:url(../fonts/Face.ttf)}body{color:red}' : undefined;

  it("carries the three languages' markup, the inline script and the style sheet, and no module script", async () => {
    const page = await withLoginShell(built, sheet);
    const doc = new DOMParser().parseFromString(page, 'text/html');
    expect(doc.querySelector('script[type="module"]')).toBeNull();
    expect(doc.querySelector('link')).toBeNull();
    // Written into the page, its addresses from the page's folder.
    expect(doc.head.querySelector('style')?.textContent).toBe('@font-face{src:url(./fonts/Face.ttf)}body{color:red}');
    const templates = Array.from(doc.querySelectorAll('template'));
    expect(templates.map((t) => t.getAttribute('data-login-shell'))).toEqual(LANGS);
    expect(templates.map((t) => t.content.querySelector('h1')?.textContent)).toEqual([
      'Connexion',
      'تسجيل الدخول',
      'Log in',
    ]);
    expect(templates.every((t) => t.content.querySelector('form input[name="password"]'))).toBe(true);
    // The root element stays empty for the script, which comes right after the templates.
    expect(doc.getElementById('root')?.childElementCount).toBe(0);
    const inline = doc.body.lastElementChild!;
    expect(inline.tagName).toBe('SCRIPT');
    expect(inline.textContent).toContain(ENTRY);
  });

  it('keeps a style sheet it cannot read as a link, and refuses a page without its root or module script', async () => {
    const page = await withLoginShell(built, () => undefined);
    expect(page).toContain('<link rel="stylesheet" crossorigin href="./assets/index.css">');
    await expect(withLoginShell(built.replace('<div id="root"></div>', ''), sheet)).rejects.toThrow(/root element/);
    await expect(withLoginShell(built.replace(/<script.*<\/script>/, ''), sheet)).rejects.toThrow(/module script/);
    await expect(withLoginShell(built, () => 'a{}</style><p>')).rejects.toThrow(/style sheet/);
  });
});

describe('the interface taking the drawn login screen over', () => {
  it.each(LANGS)('in %s, keeps the very markup, with what was typed and where the focus is', async (lang) => {
    localStorage.setItem(LANG_STORAGE_KEY, lang);
    const markup = Object.fromEntries(await Promise.all(LANGS.map(async (l) => [l, await loginShellMarkup(l)])));
    writePage(markup as Record<Lang, string>);
    showLoginShell(document, loginShellOptions(ENTRY));
    const drawn = root.innerHTML;
    const username = root.querySelector<HTMLInputElement>('input[name="username"]')!;
    const password = root.querySelector<HTMLInputElement>('input[name="password"]')!;
    username.value = 'admin';
    password.value = 'typed early';
    password.focus();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});

    shell = installFakeShell();
    await act(() => boot(root));
    await waitFor(() => expect(takeLoginShell(root)).toBeNull());

    // Hydrated, not drawn again: no mismatch, the same elements, the same markup.
    // (The fake host has no window facility for the close guard.)
    expect(errors.mock.calls.filter(([text]) => !String(text).startsWith('[close-guard]'))).toEqual([]);
    expect(root.querySelector('input[name="username"]')).toBe(username);
    expect(root.innerHTML).toBe(drawn);
    expect([username.value, password.value]).toEqual(['admin', 'typed early']);
    expect(document.activeElement).toBe(password);
    expect(document.documentElement.lang).toBe(lang);
    expect(vi.mocked(ensureBuiltinCounterparties)).toHaveBeenCalled();
  });

  it('answers a login submitted before it took over', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    writePage({ fr: await loginShellMarkup('fr'), ar: await loginShellMarkup('ar'), en: await loginShellMarkup('en') });
    showLoginShell(document, loginShellOptions(ENTRY));
    root.querySelector<HTMLInputElement>('input[name="username"]')!.value = 'admin';
    root.querySelector<HTMLInputElement>('input[name="password"]')!.value = 'wrong';
    root.querySelector<HTMLButtonElement>('button[type="submit"]')!.click();
    expect(root.querySelector('[role="alert"]')).toBeNull();

    shell = installFakeShell();
    await act(() => boot(root));
    await waitFor(() =>
      expect(root.querySelector('[role="alert"]')?.textContent).toBe("Nom d'utilisateur ou mot de passe incorrect."),
    );
  });

  it('gives way to the error of a database that cannot be loaded, dropping what was held', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    writePage({ fr: await loginShellMarkup('fr'), ar: await loginShellMarkup('ar'), en: await loginShellMarkup('en') });
    showLoginShell(document, loginShellOptions(ENTRY));
    root.querySelector<HTMLButtonElement>('button[type="submit"]')!.click();

    shell = installFakeShell({ loadError: 'unable to open database file (os error 13)' });
    await act(() => boot(root));
    expect(root.querySelector('form')).toBeNull();
    expect(root.querySelector('[role=alert]')?.textContent).toContain("Impossible d'ouvrir la base de données.");
    expect(root.hasAttribute('aria-busy')).toBe(false);
    expect(takeLoginShell(root)).toBeNull();
    expect(shell.statements).toEqual([]);
  });
});
