import { describe, expect, it } from 'vitest';
import { fr } from './fr';
import { pluralBlocks } from './plural';
import { addMessages, messages, type MessageVolume } from './tables';

// The volumes that areas add when their screens load (./<area>/index.ts):
// the table tests below cover them merged, as the page sees them.
const volumes = Object.values(import.meta.glob<Record<string, MessageVolume>>('./*/index.ts', { eager: true })).flatMap(
  (mod) => Object.values(mod),
);
const coreKeys = Object.keys(fr);
for (const volume of volumes) addMessages(volume);

// A value's name, whether written plainly ({n}) or choosing a plural form ({n, plural, …}).
const placeholders = (text: string) =>
  [...new Set([...text.matchAll(/\{(\w+)(?:\}|,\s*plural,)/g)].map((m) => m[1]))].sort();

describe('message tables', () => {
  it('each volume brings keys of its own: none of the core tables, none of another volume', () => {
    expect(volumes.length).toBeGreaterThan(0);
    const seen = new Set(coreKeys);
    for (const volume of volumes) {
      for (const key of Object.keys(volume.fr)) {
        expect(seen.has(key), key).toBe(false);
        seen.add(key);
      }
    }
  });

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

  it('a text that follows a count names every plural form its language has', () => {
    let seen = 0;
    for (const lang of ['fr', 'ar', 'en'] as const) {
      const categories = new Intl.PluralRules(lang).resolvedOptions().pluralCategories;
      // French and English write "other" for their rare "many" (a million and more).
      const needed = lang === 'ar' ? categories : categories.filter((c) => c !== 'many');
      for (const key of frKeys) {
        for (const block of pluralBlocks(messages[lang][key])) {
          seen++;
          expect([...block.forms.keys()].filter((f) => !f.startsWith('=')).sort(), `${lang} ${key}`).toEqual(
            [...needed].sort(),
          );
        }
      }
    }
    expect(seen).toBeGreaterThan(0);
  });

  it('keys are a lower-case family, a dot and a name', () => {
    for (const key of Object.keys(messages.en)) expect(key).toMatch(/^[a-z0-9_]+(\.[a-z0-9_]+)+$/);
  });

  it('Arabic texts are written in Arabic script, not copied from French or English', () => {
    const latinOnly = /^[^\u0600-\u06ff]*$/;
    // Proper names, the language selector's own names, punctuation that every
    // script writes alike and the legal identifiers printed as initials are the
    // same everywhere.
    const sameEverywhere = new Set([
      'lang.fr',
      'lang.ar',
      'set.backup.desc_c',
      'set.update.desc_b',
      'invv.ice',
      'invv.if',
      'invv.rc',
      'invv.cnss',
      'invv.tp',
    ]);
    for (const key of frKeys) {
      if (sameEverywhere.has(key)) continue;
      expect(messages.ar[key], key).not.toMatch(latinOnly);
    }
  });
});
