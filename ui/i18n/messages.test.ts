import { describe, expect, it } from 'vitest';
import { messages } from './tables';

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('message tables', () => {
  const frKeys = Object.keys(messages.fr);

  it('Arabic holds exactly the French keys, English those plus lang.en, all in the same order', () => {
    expect(Object.keys(messages.ar)).toEqual(frKeys);
    const enKeys = Object.keys(messages.en);
    expect(enKeys.filter((k) => k !== 'lang.en')).toEqual(frKeys);
    expect(enKeys.indexOf('lang.en')).toBe(enKeys.indexOf('lang.ar') + 1);
  });

  it('every text is non-empty and carries the same placeholders in the three languages', () => {
    for (const key of frKeys) {
      for (const lang of ['fr', 'ar', 'en'] as const) {
        const text = messages[lang][key];
        expect(text?.trim(), `${lang} ${key}`).toBeTruthy();
        expect(placeholders(text), `${lang} ${key}`).toEqual(placeholders(messages.fr[key]));
      }
    }
  });

  it('keys are a lower-case family, a dot and a name', () => {
    for (const key of Object.keys(messages.en)) expect(key).toMatch(/^[a-z0-9_]+(\.[a-z0-9_]+)+$/);
  });

  it('Arabic texts are written in Arabic script, not copied from French or English', () => {
    const latinOnly = /^[^\u0600-\u06ff]*$/;
    // Proper names and the language selector's own names are the same everywhere.
    const sameEverywhere = new Set(['lang.fr', 'lang.ar']);
    for (const key of frKeys) {
      if (sameEverywhere.has(key)) continue;
      expect(messages.ar[key], key).not.toMatch(latinOnly);
    }
  });
});
