import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { SALE_LINES_LIMIT } from '../../data/rules/sales';
import { entityApi } from '../../data/store/entityApi';
import { utf8Length } from '../../data/store/lines';
import { adapterEnvironments } from '../../testing/adapters';
import {
  earningsOfLines,
  earningsReport,
  INVOICE_COLUMNS,
  leftOutDocuments,
  LINE_FIELDS,
  NOTE_COLUMNS,
  productIndex,
  saleLinesOf,
} from './reportModel';

// The screen reads the documents' lines narrowed to the fields it sums. Each
// stored value below, odd or damaged, must give the very sale lines and
// figures that the whole rows give, in both adapters.

const now = new Date(2025, 2, 31, 12);

/** Stored `line_items` values, each put in every kind of note and invoice. */
const STORED: Array<[string, unknown]> = [
  [
    'lines with descriptions, without a purchase price, at 0, of a gone product',
    JSON.stringify([
      {
        description: 'Thé "vert", 1 kg',
        quantity: 3,
        unit_price: 19.99,
        amount: 59.97,
        article_id: 1,
        article_purchase_price: 12.49,
      },
      { description: 'Huile', quantity: 2, unit_price: 80, article_id: 2 },
      { description: 'Sucre', quantity: 1, unit_price: 10, article_id: 1, article_purchase_price: 0 },
      { description: 'Ancien', quantity: 4, unit_price: 5.5, article_id: 9 },
      { description: 'Sans produit', quantity: 1, unit_price: 7 },
    ]),
  ],
  [
    'quantities at 0, below 0, as text, prices missing or as text',
    JSON.stringify([
      { quantity: 0, unit_price: 10, article_id: 1 },
      { quantity: -2, unit_price: 10, article_id: 1 },
      { quantity: '2', unit_price: ' 3.5 ', article_id: '1', article_purchase_price: '1,5' },
      { quantity: 1, article_id: 3, article_purchase_price: null },
    ]),
  ],
  [
    'numbers as written: exponents, many digits, -0, past a double',
    '[{"quantity":1E1,"unit_price":12.345678901234567,"article_id":1,"article_purchase_price":-0},' +
      '{"quantity":1,"unit_price":1e400,"article_id":2},{"quantity":0.1,"unit_price":0.2,"article_id":12345678901234567890}]',
  ],
  ['values of other kinds', '[{"quantity":true,"unit_price":[5],"article_id":[1],"article_purchase_price":{"a":1}}]'],
  ['elements that are no object', '[null,1,"x",[{"quantity":3,"unit_price":9}],{"quantity":2,"unit_price":4}]'],
  ['a member given twice: the last counts', '[{"quantity":1,"unit_price":10,"quantity":4,"article_id":1}]'],
  ['a name written with escapes', '[{"quan\\u0074ity":2,"unit_price":10,"article_id":2}]'],
  ['escapes and white space', ' [ {"description":"caf\\u00e9\\n\\"x\\"", "quantity" : 2 , "unit_price":3} ]\n'],
  ['cut short', '[{"quantity":1,"unit_price":10}'],
  ['not JSON', 'lignes'],
  ['an object, not an array', '{"quantity":1,"unit_price":10}'],
  ['a trailing comma', '[{"quantity":1,"unit_price":10},]'],
  ['a byte order mark', '\ufeff[{"quantity":1,"unit_price":10}]'],
  ['a NUL after the array', '[{"quantity":1,"unit_price":10}]\u0000'],
  ['an empty text', ''],
  ['an empty array', '[]'],
  ['none', null],
  ['a number', 5],
];

async function seedShop(stored: unknown) {
  await entityApi.seed('inventory_items', [
    { id: 1, name: 'Thé', purchase_price: 7 },
    { id: 2, name: 'Huile', purchase_price: null },
    { id: 3, name: 'Sucre', purchase_price: 0 },
  ]);
  // Counted notes, drafts in any case, and one whose status only looks like one.
  const statuses = ['delivered', 'invoiced', 'draft', 'DRAFT', 'Draft ', null, ''];
  for (const [i, status] of statuses.entries())
    await entityApi.create('delivery_notes', { status, issue_date: `2025-03-${10 + i}`, line_items: stored as string });
  // Invoices from scratch, of every status, and made from a note.
  const links = [null, null, null, 2, 1];
  for (const [i, delivery_note_id] of links.entries())
    await entityApi.create('invoices', {
      status: ['draft', 'paid', 'overdue', 'pending', 'paid'][i],
      issue_date: i === 2 ? null : `2025-02-${10 + i}`,
      line_items: stored as string,
      delivery_note_id,
    });
}

describe.each(adapterEnvironments)('the lines as the report reads them: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());

  it.each(STORED)('%s: the same sale lines and figures as the whole rows', async (_name, stored) => {
    await seedShop(stored);
    const products = productIndex(await entityApi.list('inventory_items'));
    const whole = { notes: await entityApi.list('delivery_notes'), invoices: await entityApi.list('invoices') };
    const notes = await entityApi.listLines('delivery_notes', NOTE_COLUMNS, 'line_items', LINE_FIELDS, {
      column: 'status',
      except: 'draft',
    });
    const invoices = await entityApi.listLines('invoices', INVOICE_COLUMNS, 'line_items', LINE_FIELDS, {
      column: 'delivery_note_id',
      atMost: 0,
    });
    // Drafts and invoices made from a note are not read at all.
    expect(notes.map((n) => n.status)).toEqual(['delivered', 'invoiced', 'Draft ', null, '']);
    expect(invoices.map((i) => i.status)).toEqual(['draft', 'paid', 'overdue']);

    const noteLines = saleLinesOf({ notes }, products);
    const invoiceLines = saleLinesOf({ invoices }, products);
    expect(noteLines).toEqual(saleLinesOf({ notes: whole.notes }, products));
    expect(invoiceLines).toEqual(saleLinesOf({ invoices: whole.invoices }, products));
    expect(earningsOfLines([noteLines, invoiceLines], products, now)).toEqual(
      earningsReport({ products: [...products.values()], ...whole }, now),
    );
  });

  it('narrows the lines of a well-formed array and sends any other value as stored', async () => {
    await seedShop('[{"description":"Thé","quantity":2,"unit_price":20.5,"amount":41,"article_id":1}]');
    await entityApi.create('delivery_notes', { status: 'delivered', line_items: '[{"quantity":1' });
    const notes = await entityApi.listLines('delivery_notes', ['status'], 'line_items', LINE_FIELDS);
    const narrowed = { quantity: 2, article_id: 1, unit_price: 20.5, article_purchase_price: null };
    if (env.name.startsWith('SQL')) {
      expect(notes[0]).toEqual({ status: 'delivered', lines: [narrowed] });
      expect(notes.at(-1)).toEqual({ status: 'delivered', line_items: '[{"quantity":1' });
    } else {
      // Browser storage holds the rows in the page already: nothing to narrow.
      expect(notes.at(-1)).toEqual({ status: 'delivered', line_items: '[{"quantity":1' });
    }
    await expect(entityApi.listLines('delivery_notes', ['status'], 'line_items', [])).rejects.toThrow(/no field/);
  });

  it('leaves unread the lines past the limit, measured in bytes, and counts their documents out', async () => {
    await entityApi.seed('inventory_items', [{ id: 1, name: 'Thé', purchase_price: 7 }]);
    const limit = { stored: 120, read: 60 };
    const line = (name: string) => ({ description: name, quantity: 2, unit_price: 10, article_id: 1 });
    /** A stored array of one line whose name is padded to make the text `bytes` long. */
    const ofBytes = (bytes: number, letter: string) => {
      const bare = JSON.stringify([line('')]);
      const name = letter.repeat(Math.floor((bytes - utf8Length(bare)) / utf8Length(letter)));
      const text = JSON.stringify([line(name)]);
      expect(utf8Length(text)).toBe(bytes);
      return text;
    };
    const stored = [
      ['at the limit, in Arabic letters of two bytes', ofBytes(120, 'ش')],
      ['one byte past it', ofBytes(121, 'a')],
      ['not JSON, past it', 'x'.repeat(121)],
      ['not JSON, within it', 'x'.repeat(120)],
      ['bare elements, within it, that grow past the fields read', `[${Array(30).fill('{}').join(',')}]`],
    ];
    for (const [i, [, text]] of stored.entries())
      await entityApi.create('delivery_notes', {
        status: 'delivered',
        issue_date: `2025-03-0${i + 1}`,
        line_items: text,
      });
    await entityApi.create('delivery_notes', { status: 'draft', line_items: 'x'.repeat(500) });
    await entityApi.create('invoices', { status: 'paid', delivery_note_id: 1, line_items: 'x'.repeat(500) });
    await entityApi.create('invoices', { status: 'paid', line_items: 'x'.repeat(500) });

    const filterNotes = { column: 'status', except: 'draft' } as const;
    const notes = await entityApi.listLines(
      'delivery_notes',
      NOTE_COLUMNS,
      'line_items',
      LINE_FIELDS,
      filterNotes,
      limit,
    );
    const invoices = await entityApi.listLines(
      'invoices',
      INVOICE_COLUMNS,
      'line_items',
      LINE_FIELDS,
      undefined,
      limit,
    );
    const sql = env.name.startsWith('SQL');
    // Browser storage holds the rows in the page already: only the stored size counts there.
    expect(notes.map((n) => Boolean(n.oversized))).toEqual([false, true, true, false, sql]);
    expect(invoices.map((i) => Boolean(i.oversized))).toEqual([true, true]);
    // Nothing of an oversized row's lines comes: neither its lines nor its text.
    for (const row of [...notes, ...invoices].filter((r) => r.oversized)) {
      expect(Object.keys(row).sort()).toEqual(
        [...(row === invoices[0] || row === invoices[1] ? INVOICE_COLUMNS : NOTE_COLUMNS), 'oversized'].sort(),
      );
    }
    expect(notes[3]).toMatchObject({ line_items: 'x'.repeat(120) });
    // The note at the limit sells its line; the draft and the invoice made
    // from a note count nothing anyway, so they are not counted out.
    expect(saleLinesOf({ notes }, productIndex(await entityApi.list('inventory_items')))).toMatchObject([
      { date: '2025-03-01', quantity: 2, revenue: 20 },
    ]);
    expect(leftOutDocuments({ notes, invoices })).toBe(sql ? 4 : 3);
    expect(leftOutDocuments({ notes: [], invoices: [] })).toBe(0);
  });

  // Browser storage holds a few megabytes in all: the long documents are the desktop's.
  it.runIf(env.name.startsWith('SQL'))(
    'reads a long real document whole and leaves out one far beyond it',
    async () => {
      // Three thousand lines of sixty-letter Arabic names, with amounts as
      // editors store them: a long document, but one a shop may hold.
      const name = 'مواد البناء والتهيئة للمقاولات الكبرى في جهة سوس ماسة درعة ت';
      const lines = Array.from({ length: 3000 }, (_, i) => ({
        description: name,
        quantity: 12.5,
        unit_price: 12450.35,
        amount: 155629.37500000003,
        article_id: 100000 + i,
        article_name: name,
        article_purchase_price: 9999.99,
      }));
      await entityApi.create('invoices', {
        status: 'paid',
        issue_date: '2025-03-01',
        line_items: JSON.stringify(lines),
      });
      await entityApi.create('invoices', { status: 'paid', line_items: `[${Array(200_000).fill('{}').join(',')}]` });
      await entityApi.create('invoices', { status: 'paid', line_items: `"${'x'.repeat(SALE_LINES_LIMIT.stored)}"` });
      const read = await entityApi.listLines(
        'invoices',
        INVOICE_COLUMNS,
        'line_items',
        LINE_FIELDS,
        undefined,
        SALE_LINES_LIMIT,
      );
      expect(read.map((r) => Boolean(r.oversized))).toEqual([false, true, true]);
      expect(saleLinesOf({ invoices: read }, productIndex([]))).toHaveLength(3000);
    },
  );
});
