import { describe, expect, it } from 'vitest';
import { translate, type Lang } from '../../i18n/lang';
import { messages } from '../../i18n/tables';
import { registry } from '../../shell/frame/registry';
import { BLANK_AFTER_LINK } from './helpTable';
import { layoutLinks, layoutParts } from './layout';
import { answerText, helpSections, HELP_LAYOUTS, linkSpacing, resolveRun, type Inline } from './sections';

const LANGS: Lang[] = ['fr', 'ar', 'en'];
const SCREEN_KEYS = [
  'title',
  'subtitle',
  'center',
  'intro',
  'search_placeholder',
  'clear_search',
  'no_result',
  'results',
  'no_answer',
].map((k) => `help.${k}`);
// The About screen's version line and its question.
const ABOUT_KEYS = ['help.s16.title', 'help.s16.i1.q', 'help.s16.i1.a1', 'help.s16.i1.k'];

const items = HELP_LAYOUTS.flatMap((s) => s.items);
const runsOf = (answer: ReturnType<typeof helpSections>[number]['items'][number]['answer']) =>
  answer.flatMap((b) => (b.kind === 'paragraph' ? [b.content] : b.items));

describe('the help data table', () => {
  it('holds 15 sections and 52 items, with the item counts of each section', () => {
    expect(HELP_LAYOUTS.map((s) => s.items.length)).toEqual([6, 1, 5, 3, 5, 1, 4, 7, 1, 2, 6, 2, 2, 2, 5]);
    expect(items).toHaveLength(52);
  });

  it('names each part of an item once', () => {
    for (const { id, blocks } of items) {
      const parts = layoutParts(blocks);
      expect(new Set(parts).size, id).toBe(parts.length);
    }
  });

  it('links only to routes of the program', () => {
    const routes = new Set(registry.routes.map((r) => r.path));
    for (const { id, blocks } of items) {
      for (const { link } of layoutLinks(blocks)) expect(routes.has(link), `${id} → ${link}`).toBe(true);
    }
  });
});

describe.each(LANGS)('the %s help texts', (lang) => {
  const table = messages[lang];
  const has = (key: string) => Object.prototype.hasOwnProperty.call(table, key) && table[key].trim() !== '';

  it('give every section a title and every item its question, keywords and every part its layout names', () => {
    for (const section of HELP_LAYOUTS) expect(has(`help.${section.id}.title`), section.id).toBe(true);
    for (const { id, blocks } of items) {
      for (const part of ['q', 'k', ...layoutParts(blocks)])
        expect(has(`help.${id}.${part}`), `${id}.${part}`).toBe(true);
    }
  });

  it('hold no help key that nothing shows', () => {
    const expected = new Set([
      ...SCREEN_KEYS,
      ...ABOUT_KEYS,
      ...HELP_LAYOUTS.map((s) => `help.${s.id}.title`),
      ...items.flatMap(({ id, blocks }) => ['q', 'k', ...layoutParts(blocks)].map((p) => `help.${id}.${p}`)),
    ]);
    const stray = Object.keys(table).filter((key) => key.startsWith('help.') && !expected.has(key));
    expect(stray).toEqual([]);
    expect(expected.size).toBe(283);
  });

  it("have every link's label in the table, so no link shows its own key", () => {
    for (const { id, blocks } of items) {
      for (const { labelKey } of layoutLinks(blocks)) expect(has(labelKey), `${id} ${labelKey}`).toBe(true);
    }
    const sections = helpSections((key) => translate(lang, key));
    for (const item of sections.flatMap((s) => s.items)) {
      for (const piece of runsOf(item.answer).flat()) {
        const shown = piece.kind === 'link' ? piece.label : piece.text;
        expect(shown, item.id).not.toMatch(/^(help|nav|common|bl)\./);
      }
    }
  });

  it('leave the blanks around links to the links, and balance their bold markers', () => {
    for (const { id, blocks } of items) {
      const runs = blocks.flatMap((b) => (b.kind === 'paragraph' ? [b.pieces] : b.items));
      for (const run of runs) {
        run.forEach((piece, i) => {
          if (!('part' in piece)) return;
          const text = table[`help.${id}.${piece.part}`];
          const next = run[i + 1];
          const previous = run[i - 1];
          if (next && 'link' in next) expect(text, `${id}.${piece.part} before a link`).toMatch(/\S$/);
          if (previous && 'link' in previous) {
            if (BLANK_AFTER_LINK.has(id)) expect(text, `${id}.${piece.part} after a link`).toMatch(/^\S/);
            else expect(text, `${id}.${piece.part} after a link`).toMatch(/^[\s.,;:!?،؛)]/);
          }
        });
      }
    }
    for (const key of Object.keys(table).filter((k) => k.startsWith('help.'))) {
      expect(table[key].split('**').length % 2, `${key}: unbalanced **`).toBe(1);
    }
  });
});

describe('the texts given word for word', () => {
  it.each([
    ['help.title', 'Aide', 'Help'],
    [
      'help.results',
      '{n, plural, one {# résultat} other {# résultats}} pour « {query} »',
      '{n, plural, one {# result} other {# results}} for "{query}"',
    ],
    ['help.s1.title', 'Pour commencer', 'Getting started'],
    ['help.s15.title', 'Questions fréquentes', 'Frequently asked questions'],
    ['help.s3.i3.q', "Qu'est-ce que le « seuil de réapprovisionnement » ?", 'What is the "reorder threshold"?'],
    ['help.s1.i2.a3', 'pour protéger vos données.', 'to protect your data.'],
    [
      'help.s8.i6.a',
      'À la **livraison**. Un bon de livraison en brouillon ne change pas le stock ; dès que son statut passe à **livré**, les quantités sont déduites et un mouvement de stock est enregistré. Si vous revenez au brouillon ou supprimez le bon en choisissant de restaurer, les produits sont remis en stock. La facture créée depuis le bon **ne déduit pas une seconde fois** le stock.',
      'At **delivery**. A draft delivery note does not change stock; as soon as its status becomes **delivered**, the quantities are deducted and a stock movement is recorded. If you revert it to draft or delete it choosing to restore, the products go back into stock. An invoice created from the note does **not** deduct stock a second time.',
    ],
    [
      'help.s16.i1.a1',
      'Vous utilisez **Tavrune Manager** version {version}.',
      'You are using **Tavrune Manager** version {version}.',
    ],
    ['bl.title', 'Bons de livraison', 'Delivery notes'],
    ['bl.new', 'Nouveau bon de livraison', 'New delivery note'],
  ])('%s', (key, french, english) => {
    expect([messages.fr[key], messages.en[key]]).toEqual([french, english]);
  });
});

describe('link spacing', () => {
  const t = (key: string) => (key.startsWith('help.') ? `«${key.split('.').pop()}»` : 'LINK');
  const link = { link: '/settings', labelKey: 'common.settings' };

  it.each([
    ['s1.i2', { before: ' ', after: ' ' }],
    ['s13.i1', { before: ' ', after: ' ' }],
    ['s3.i1', { before: ' ', after: '' }],
    ['s15.i4', { before: ' ', after: '' }],
  ])('%s', (id, spacing) => {
    expect(linkSpacing(id)).toEqual(spacing);
  });

  it('puts a blank before every link, and after it only where the item asks', () => {
    const text = (run: Inline[]) => run.map((p) => (p.kind === 'text' ? p.text : `[${p.label}]`)).join('');
    const pieces = [{ part: 'a2' }, link, { part: 'a3' }];
    expect(text(resolveRun(pieces, 's1.i2', t))).toBe('«a2» [LINK] «a3»');
    expect(text(resolveRun(pieces, 's3.i1', t))).toBe('«a2» [LINK]«a3»');
  });

  it('reads as sentences in the real texts', () => {
    const fr = helpSections((key) => translate('fr', key));
    const item = (id: string) => fr.flatMap((s) => s.items).find((i) => i.id === id)!;
    const flat = (id: string) =>
      runsOf(item(id).answer).map((run) => run.map((p) => (p.kind === 'text' ? p.text : p.label)).join(''));
    expect(flat('s1.i2')[1]).toMatch(/ dans Paramètres pour protéger vos données\.$/);
    expect(flat('s3.i1')[0]).toBe(
      'Ouvrez la page Tavrune et cliquez sur **Ajouter un produit**, puis remplissez le formulaire :',
    );
    expect(flat('s13.i1')[1]).toMatch(/^Pour l'utiliser, saisissez son adresse dans Paramètres \(carte/);
    expect(answerText(item('s1.i6').answer)).toMatch(/^Sur la page Tavrune , la quantité/);
  });
});
