// What the build writes into index.html after the root element: the login
// screen's markup in each language, rendered from the interface's own tree,
// and the inline script that shows the stored language's copy at once (see
// loginShell.ts). Runs at build time only, never in the page.
import { renderToString } from 'react-dom/server';
import { LANG_STORAGE_KEY, type Lang } from '../../i18n/lang';
import { loadCoreTable } from '../../i18n/tables';
import { startTitle } from './App';
import { interfaceTree } from './boot';
import { showLoginShell, type LoginShellOptions } from './loginShell';

const LANGS: readonly Lang[] = ['fr', 'ar', 'en'];

/**
 * The inline script's options, with the address of the interface's module
 * script; the titles want every language's core table loaded.
 */
export function loginShellOptions(script: string): LoginShellOptions {
  return {
    rootId: 'root',
    templateAttribute: 'data-login-shell',
    storageKey: LANG_STORAGE_KEY,
    titles: { fr: startTitle('fr'), ar: startTitle('ar'), en: startTitle('en') },
    focus: 'input[name="username"]',
    script,
    scriptDelayMs: 250,
  };
}

/**
 * The inline script's text: the function's own source, called with the
 * options as JSON. Nothing in it may end the <script> element early.
 */
export function loginShellScript(options: LoginShellOptions): string {
  const source = showLoginShell.toString();
  if (/<\/script|<!--/i.test(source))
    throw new Error('showLoginShell cannot be written inline: it holds </script or <!--');
  // In JSON every < is inside a string, where \u003c reads the same.
  const json = JSON.stringify(options).replace(/</g, '\\u003c');
  return `(${source})(document, ${json});`;
}

/** The login screen's markup in `lang`, exactly as the interface's first render makes it. */
export async function loginShellMarkup(lang: Lang): Promise<string> {
  await loadCoreTable(lang);
  return renderToString(interfaceTree(undefined, lang));
}

/**
 * Rewrites the built page: the login screen's markup in each language and
 * the inline script after the root element; the interface's module script
 * taken out of the head (the inline script starts it once the first frame is
 * drawn); and the style sheet written into the page (`sheetText` gives the
 * text of a built asset), so the first frame waits for no second request.
 */
export async function withLoginShell(html: string, sheetText: (asset: string) => string | undefined): Promise<string> {
  const root = '<div id="root"></div>';
  const entry = /<script type="module" crossorigin src="([^"]+)"><\/script>/.exec(html);
  if (!html.includes(root) || !entry) throw new Error('login shell: the page has no root element or no module script');
  await Promise.all(LANGS.map((lang) => loadCoreTable(lang)));
  const options = loginShellOptions(entry[1]);
  const templates: string[] = [];
  for (const lang of LANGS) {
    templates.push(`<template ${options.templateAttribute}="${lang}">${await loginShellMarkup(lang)}</template>`);
  }
  let page = html
    .replace(entry[0], '')
    .replace(root, () => `${root}\n${templates.join('\n')}\n<script>${loginShellScript(options)}</script>`);
  const sheet = /<link rel="stylesheet" crossorigin href="\.\/(assets\/[^"]+\.css)">/.exec(page);
  const css = sheet && sheetText(sheet[1]);
  if (sheet && css !== undefined && css !== null) {
    if (/<\/style/i.test(css)) throw new Error('login shell: the style sheet cannot be written inline');
    // The sheet's addresses are relative to assets/; the page is one folder up.
    const inline = css.replace(/url\(\.\.\//g, 'url(./');
    page = page.replace(sheet[0], () => `<style>${inline}</style>`);
  }
  return page;
}
