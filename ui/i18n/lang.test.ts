import { afterEach, describe, expect, it, vi } from 'vitest';
import { messages } from './tables';
import { applyLang, fillPlaceholders, getStoredLang, LANG_STORAGE_KEY, normalizeLang, translate } from './lang';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('lookup', () => {
  it.each([
    ['fr', 'nav.dashboard', 'Tableau de bord'],
    ['en', 'nav.dashboard', 'Dashboard'],
    ['ar', 'nav.dashboard', 'لوحة القيادة'],
    ['en', 'lang.en', 'English'],
    // Only the English table holds lang.en: French and Arabic show the key.
    ['fr', 'lang.en', 'lang.en'],
    ['ar', 'lang.en', 'lang.en'],
    ['ar', 'no.such_key', 'no.such_key'],
  ] as const)('%s %s → %s', (lang, key, text) => {
    expect(translate(lang, key)).toBe(text);
  });

  it('falls back to the French text when the language lacks the key', () => {
    const saved = messages.ar['quit.confirm'];
    delete messages.ar['quit.confirm'];
    try {
      expect(translate('ar', 'quit.confirm')).toBe('Quitter');
    } finally {
      messages.ar['quit.confirm'] = saved;
    }
  });

  it('fills placeholders in the order of the values, leaving unknown ones as written', () => {
    const text = 'Total ({n} produit(s)) pour {query} {missing}';
    expect(fillPlaceholders(text, { n: 3, query: 'x' })).toBe('Total (3 produit(s)) pour x {missing}');
    expect(fillPlaceholders(text)).toBe(text);
    // {n} first: the inserted "{n}" of query is left alone…
    expect(fillPlaceholders('{n} {query}', { n: 2, query: 'a{n}' })).toBe('2 a{n}');
    // …query first: the inserted {n} is then replaced too.
    expect(fillPlaceholders('{n} {query}', { query: 'a{n}', n: 2 })).toBe('2 a2');
    expect(fillPlaceholders('{a} {b} {c} {a}', { a: 1234.5, b: null, c: undefined })).toBe(
      '1234.5 null undefined 1234.5',
    );
    expect(translate('en', 'nav.rights', { year: 2026 })).toBe('© 2026 Tavrune Manager. All rights reserved.');
  });
});

describe('stored language and direction', () => {
  it.each([
    ['ar', 'ar'],
    ['en', 'en'],
    ['fr', 'fr'],
    ['de', 'fr'],
    [undefined, 'fr'],
    [null, 'fr'],
    [42, 'fr'],
  ])('normalizeLang(%s) is %s', (value, lang) => {
    expect(normalizeLang(value)).toBe(lang);
  });

  it('reads the stored code, French when missing, foreign or unreadable', () => {
    expect(getStoredLang()).toBe('fr');
    localStorage.setItem(LANG_STORAGE_KEY, 'ar');
    expect(getStoredLang()).toBe('ar');
    localStorage.setItem(LANG_STORAGE_KEY, 'es');
    expect(getStoredLang()).toBe('fr');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(getStoredLang()).toBe('fr');
  });

  it('applyLang stores the code and sets lang, dir and the Arabic class on the root', () => {
    const root = document.documentElement;
    applyLang('ar');
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe('ar');
    expect([root.lang, root.dir, root.classList.contains('lang-ar')]).toEqual(['ar', 'rtl', true]);
    applyLang('en');
    expect([root.lang, root.dir, root.classList.contains('lang-ar')]).toEqual(['en', 'ltr', false]);
  });

  it('applyLang still sets the page when the storage refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    applyLang('ar');
    expect(document.documentElement.dir).toBe('rtl');
  });
});
