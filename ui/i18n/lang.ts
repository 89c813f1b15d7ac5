import { selectPlural } from './plural';
import { messages } from './tables';

export type Lang = 'fr' | 'ar' | 'en';
export type Dir = 'ltr' | 'rtl';
export type Vars = Record<string, unknown>;

export const LANG_STORAGE_KEY = '__ormatis_lang';

export function normalizeLang(value: unknown): Lang {
  return value === 'ar' ? 'ar' : value === 'en' ? 'en' : 'fr';
}

export function dirOf(lang: Lang): Dir {
  return lang === 'ar' ? 'rtl' : 'ltr';
}

export function getStoredLang(): Lang {
  try {
    return normalizeLang(window.localStorage.getItem(LANG_STORAGE_KEY));
  } catch {
    return 'fr';
  }
}

/** Stores the language and puts its code, direction and font class on the page's root element. */
export function applyLang(lang: Lang): void {
  try {
    window.localStorage.setItem(LANG_STORAGE_KEY, lang);
  } catch {
    // Unwritable storage: the choice lasts until the page is closed.
  }
  const root = document.documentElement;
  root.setAttribute('lang', lang);
  root.setAttribute('dir', dirOf(lang));
  root.classList.toggle('lang-ar', lang === 'ar');
}

/**
 * Replaces each `{name}` of the text, one values key after the other, in the
 * values' own order; a `{name, plural, …}` block first takes the form that
 * the language's plural rules give for the value (see ./plural.ts).
 */
export function fillPlaceholders(text: string, vars?: Vars, lang: Lang = 'fr'): string {
  if (!vars || typeof vars !== 'object') return text;
  let out = text;
  for (const name of Object.keys(vars)) {
    out = selectPlural(out, lang, name, vars[name]);
    out = out.split(`{${name}}`).join(String(vars[name]));
  }
  return out;
}

function lookup(table: Record<string, string>, key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** The text of `key` in `lang`, else in French, else the key itself; placeholders filled. */
export function translate(lang: Lang, key: string, vars?: Vars): string {
  const own = lookup(messages[lang], key);
  if (own !== undefined) return fillPlaceholders(own, vars, lang);
  return fillPlaceholders(lookup(messages.fr, key) ?? key, vars, 'fr');
}
