import { describe, expect, it } from 'vitest';
import { cartMessages } from './cart';
import { helpMessages } from './help';
import { fillPlaceholders, translate } from './lang';
import { settingsMessages } from './settings';
import { addMessages, loadCoreTable } from './tables';
import { pluralBlocks, pluralCategory } from './plural';

addMessages(settingsMessages);
addMessages(helpMessages);
addMessages(cartMessages);
await loadCoreTable('ar');
await loadCoreTable('en');

describe('a count beside a noun', () => {
  // Arabic has six forms: 0 and 100 take the singular, 1 and 2 their own
  // words, 3–10 the plural, 11–99 the singular again.
  it.each([
    [0, '0 heure', '0 hours', '0 ساعة'],
    [1, '1 heure', '1 hour', 'ساعة واحدة'],
    [2, '2 heures', '2 hours', 'ساعتان'],
    [3, '3 heures', '3 hours', '3 ساعات'],
    [10, '10 heures', '10 hours', '10 ساعات'],
    [12, '12 heures', '12 hours', '12 ساعة'],
    [24, '24 heures', '24 hours', '24 ساعة'],
    [100, '100 heures', '100 hours', '100 ساعة'],
    [102, '102 heures', '102 hours', '102 ساعة'],
  ])('%s hours: %s / %s / %s', (n, fr, en, ar) => {
    expect(translate('fr', 'set.backup.hours_n', { n })).toBe(fr);
    expect(translate('en', 'set.backup.hours_n', { n })).toBe(en);
    expect(translate('ar', 'set.backup.hours_n', { n })).toBe(ar);
  });

  it.each([
    ['fr', 1, '1 résultat pour « usb »'],
    ['fr', 6, '6 résultats pour « usb »'],
    ['en', 1, '1 result for "usb"'],
    ['en', 6, '6 results for "usb"'],
    ['ar', 1, 'نتيجة واحدة عن «usb»'],
    ['ar', 2, 'نتيجتان عن «usb»'],
    ['ar', 6, '6 نتائج عن «usb»'],
    ['ar', 11, '11 نتيجة عن «usb»'],
  ] as const)('%s, %s help results', (lang, n, text) => {
    expect(translate(lang, 'help.results', { n, query: 'usb' })).toBe(text);
  });

  it.each([
    // Counts handed over already formatted, wrapped in direction marks.
    ['fr', '\u20663,5\u2069', 'Total (\u20663,5\u2069 produits)'],
    ['fr', '\u20661\u2069', 'Total (\u20661\u2069 produit)'],
    ['ar', '\u20661 200\u2069', 'الإجمالي (\u20661 200\u2069 منتج)'],
    ['ar', '\u20661 204\u2069', 'الإجمالي (\u20661 204\u2069 منتجات)'],
    ['ar', '\u206615\u2069', 'الإجمالي (\u206615\u2069 منتجًا)'],
  ] as const)('%s, a formatted count %s', (lang, n, text) => {
    expect(translate(lang, 'cart.total_n', { n })).toBe(text);
  });

  it('the rules are the language’s own; what is not a count takes the general form', () => {
    expect(['ar', 'fr', 'en'].map((lang) => pluralCategory(lang, 1.5))).toEqual(['other', 'one', 'other']);
    expect(pluralCategory('ar', 'abc')).toBe('other');
    expect(pluralCategory('ar', undefined)).toBe('other');
    const text = '{n, plural, =0 {rien} one {# pomme} other {# pommes}} pour {who}';
    expect(fillPlaceholders(text, { n: 0, who: 'Ali' })).toBe('rien pour Ali');
    expect(fillPlaceholders(text, { who: 'Ali', n: 'x' })).toBe('x pommes pour Ali');
    // Without a value for the count the text stays as written.
    expect(fillPlaceholders(text, { who: 'Ali' })).toBe(text.replace('{who}', 'Ali'));
  });

  it.each([
    ['{n, plural, one {# a}}', /"other"/],
    ['{n, plural, one {# a} other {# b}', /unclosed|bad/],
    ['{n, plural, several {# a} other {# b}}', /bad/],
  ])('a malformed block is refused: %s', (text, error) => {
    expect(() => pluralBlocks(text)).toThrow(error);
  });
});
