import { describe, expect, it } from 'vitest';
import { translate, type Lang } from '../../i18n/lang';
import { normalizeSearch, queryWords, searchHelp, searchIndex } from './search';
import { answerText, helpSections } from './sections';

const sectionsOf = (lang: Lang) => helpSections((key) => translate(lang, key));
const search = (lang: Lang, query: string) => {
  const sections = sectionsOf(lang);
  return searchHelp(sections, searchIndex(sections), query);
};
const ids = (result: ReturnType<typeof search>) => result.sections.flatMap((s) => s.items.map((i) => i.id));

describe('normalizeSearch', () => {
  it.each([
    ['Clé USB', 'cle usb'],
    ['ÉCHÉANCE', 'echeance'],
    ['Chèque reçu', 'cheque recu'],
    ['e\u0301te\u0301', 'ete'],
    ['\u0301', ''],
    // Arabic vowel signs lie outside U+0300–U+036F and stay.
    ['مُسلَّم', 'مُسلَّم'],
    ['a.*+?[(', 'a.*+?[('],
  ])('%j gives %j', (text, expected) => {
    expect(normalizeSearch(text)).toBe(expected);
  });
});

describe('queryWords', () => {
  it.each([
    ['  cle   usb ', ['cle', 'usb']],
    ['usb USB Usb', ['usb']],
    ['   ', []],
    ['\t\n', []],
    ['\u0301', []],
  ])('%j gives %j', (query, expected) => {
    expect(queryWords(query)).toEqual(expected);
  });
});

describe('searchHelp', () => {
  const all = search('fr', '');

  it('with an empty field or only blanks shows all 15 sections and 52 items, in order', () => {
    expect(all.sections).toHaveLength(15);
    expect(all.count).toBe(52);
    expect(search('fr', '   ')).toEqual(all);
    expect(search('fr', '\u0301')).toEqual(all);
  });

  it('ignores accents and case, and takes the words in any order', () => {
    const found = ids(search('fr', 'cle usb'));
    expect(found).toContain('s11.i5');
    expect(found).toContain('s11.i6');
    for (const query of ['CLE USB', 'Clé USB', 'usb clé', '  usb   CLÉ  ']) {
      expect(ids(search('fr', query)), query).toEqual(found);
    }
    // Every item found holds both words; every other does not.
    const sections = sectionsOf('fr');
    const index = searchIndex(sections);
    for (const [id, text] of index) {
      expect(found.includes(id), id).toBe(text.includes('cle') && text.includes('usb'));
    }
  });

  it('finds an item by a word of its keywords alone', () => {
    const sections = sectionsOf('fr');
    const item = sections[0].items[0];
    expect(item.keywords).toContain('boutique');
    expect(normalizeSearch(`${item.q} ${answerText(item.answer)}`)).not.toContain('boutique');
    expect(ids(search('fr', 'boutique'))).toEqual(['s1.i1']);
  });

  it("finds every item of a section by the section's title", () => {
    const result = search('fr', 'Mes chèques');
    const cheques = result.sections.find((s) => s.id === 's7');
    expect(cheques?.items.map((i) => i.id)).toEqual(['s7.i1', 's7.i2', 's7.i3', 's7.i4']);
    expect(result.count).toBe(ids(result).length);
  });

  it('finds link labels and bold words as plain text', () => {
    // "Tavrune" (the inventory's French label) is only a link in s3.i2's answer.
    expect(ids(search('fr', 'boutons reapprovisionner tavrune'))).toContain('s3.i2');
    expect(ids(search('fr', 'livre une seconde fois'))).toContain('s8.i6');
  });

  it('drops the sections left empty and keeps the order of what remains', () => {
    const result = search('fr', 'seuil');
    expect(result.sections.every((s) => s.items.length > 0)).toBe(true);
    const order = ids(all);
    const found = ids(result);
    expect([...found].sort((a, b) => order.indexOf(a) - order.indexOf(b))).toEqual(found);
  });

  it('finds nothing for a word that is nowhere', () => {
    expect(search('fr', 'zzz')).toEqual({ sections: [], count: 0 });
    expect(search('fr', 'cle zzz')).toEqual({ sections: [], count: 0 });
  });

  it('in Arabic searches the Arabic texts, keeps vowel signs, and still ignores Latin accents', () => {
    const marked = ids(search('ar', 'مُسلَّم'));
    expect(marked).toContain('s8.i6');
    const index = searchIndex(sectionsOf('ar'));
    for (const id of marked) expect(index.get(id)).toContain('مُسلَّم');
    // The same letters with a different vowel sign are another word.
    expect(ids(search('ar', 'مِسلَّم'))).toEqual([]);
    expect(ids(search('ar', 'Retourne'))).toEqual(['s6.i1']);
    expect(search('ar', 'livraison').count).toBe(0);
  });

  it('takes regular-expression characters and a 10,000-character text as plain text', () => {
    for (const query of ['(', '[a-z]+', '.*', '\\', '$^|?', 'a'.repeat(10_000), 'usb '.repeat(2_500)]) {
      expect(() => search('fr', query), query.slice(0, 20)).not.toThrow();
    }
    expect(search('fr', '.*').count).toBe(0);
    expect(ids(search('fr', 'usb '.repeat(2_500)))).toEqual(ids(search('fr', 'usb')));
  });
});
