import { describe, expect, it } from 'vitest';
import { cartMessages } from '../../i18n/cart';
import { translate } from '../../i18n/lang';
import { addMessages } from '../../i18n/tables';
import { deliveryListRows, isInvoicedNote, referencedNoteIds, shortLines, stockShortMessage } from './deliveryNotes';

addMessages(cartMessages);

const items = [
  { id: 1, quantity: 5 },
  { id: 2, quantity: 2 },
];
const line = (article_id: number, quantity: number, article_name = `P${article_id}`) => ({
  article_id,
  quantity,
  article_name,
  description: `desc ${article_id}`,
});

describe('stock refusal', () => {
  it.each([
    [
      "one product's lines are added: each within, together above, the product named once with its total",
      [line(1, 3), line(2, 3, ''), line(1, 3), null, line(0, 9)],
      [
        { index: 0, name: 'P1', requested: 6, available: 5 },
        { index: 1, name: 'desc 2', requested: 3, available: 2 },
      ],
    ],
    ["one product's lines together within the stock pass", [line(1, 2), line(1, 3), line(2, 2)], []],
    ['fractions added to 6 decimals', [line(1, 0.1), line(1, 0.2), line(1, 4.7)], []],
    ['a product that is gone has none', [line(7, 1)], [{ index: 0, name: 'P7', requested: 1, available: 0 }]],
  ])('%s', (_name, lines, short) => {
    expect(shortLines(lines, items)).toEqual(short);
  });

  const t = (lang: 'fr' | 'en') => (key: string, vars?: Record<string, string | number>) => translate(lang, key, vars);
  it('makes the toast of one short line and of two lines with one short, raw numbers', () => {
    expect(stockShortMessage(t('fr'), shortLines([line(2, 3, 'Thé <b>vert</b>')], items))).toBe(
      'Stock insuffisant pour :\n• \u2068Thé <b>vert</b>\u2069 : demandé 3, disponible 2\n\nRéduisez la quantité au stock disponible pour enregistrer.',
    );
    expect(stockShortMessage(t('en'), shortLines([line(1, 5), line(2, 2.5)], items))).toBe(
      'Insufficient stock for:\n• \u2068P2\u2069: requested 2.5, available 2\n\nReduce the quantity to the available stock to save.',
    );
  });
  it("makes the checkout's refusal from its shortfalls: one line per product, an empty line and the advice", () => {
    expect(stockShortMessage(t('fr'), [{ name: 'Café', requested: 5, available: 2 }])).toBe(
      'Stock insuffisant pour :\n• \u2068Café\u2069 : demandé 5, disponible 2\n\nRéduisez la quantité au stock disponible pour enregistrer.',
    );
    expect(
      stockShortMessage(t('fr'), [
        { name: 'Sucre', requested: 4, available: 2.5 },
        { name: 'Ancien', requested: 1, available: 0 },
      ]).split('\n'),
    ).toEqual([
      'Stock insuffisant pour :',
      '• \u2068Sucre\u2069 : demandé 4, disponible 2.5',
      '• \u2068Ancien\u2069 : demandé 1, disponible 0',
      '',
      'Réduisez la quantité au stock disponible pour enregistrer.',
    ]);
  });
});

describe('delivery note list', () => {
  const notes = [
    { id: 1, status: 'draft', delivery_number: 'BL-1', client_id: 1 },
    { id: 2, status: 'delivered', delivery_number: 'BL-2', client_id: 2 },
    { id: 3, status: 'invoiced', delivery_number: 'BL-3', client_id: 1 },
    { id: 4, status: 'en_route', delivery_number: 'BL-4', client_id: 9 },
    { id: 5, status: 'delivered', delivery_number: null, client_id: 1 },
    { id: 6, status: 'draft', delivery_number: 'BL-6', client_id: 2 },
  ];
  const clients = [
    { id: 1, name: 'Amal', email: 'amal@x.ma' },
    { id: 2, name: 'Brahim', email: null },
  ];
  const ids = (rows: Array<{ id: number }>) => rows.map((r) => r.id);

  it('orders delivered, invoiced, drafts, then others, each newest first', () => {
    expect(ids(deliveryListRows(notes, clients, '', 'all'))).toEqual([5, 2, 3, 6, 1, 4]);
  });

  it.each([
    ['delivered', '', [5, 2]],
    ['all', 'AMAL@', [5, 3, 1]],
    ['all', 'bl-4', [4]],
    ['draft', 'brahim', [6]],
    ['invoiced', 'brahim', []],
  ])('filters on status %s and search %j', (status, search, expected) => {
    expect(ids(deliveryListRows(notes, clients, search, status))).toEqual(expected);
  });

  it('counts a note as invoiced by its mark or by an invoice referring to it (ids as numbers)', () => {
    const refs = referencedNoteIds([{ delivery_note_id: '2' }, { delivery_note_id: null }, { delivery_note_id: 0 }]);
    expect([...refs]).toEqual([2]);
    expect(notes.map((n) => isInvoicedNote(n, refs))).toEqual([false, true, true, false, false, false]);
  });
});
