import { describe, expect, it } from 'vitest';
import { collectSaleLines, isCountedInvoice, isCountedNote, isMissingCost, type SaleLine } from './sales';

const lines = (items: unknown) => JSON.stringify(items);
const line = (fields: Record<string, unknown>) => ({ quantity: 1, unit_price: 100, article_id: 1, ...fields });

describe('documents that count as sales', () => {
  it.each([
    ['delivered note', { status: 'delivered' }, true],
    ['invoiced note', { status: 'invoiced' }, true],
    ['draft note', { status: 'draft' }, false],
    ['draft note in capitals', { status: 'DRAFT' }, false],
    ['note of another status', { status: 'annulé' }, true],
    ['note with an empty status', { status: '' }, true],
    ['note without a status', {}, true],
  ])('%s', (_, note, counted) => {
    expect(isCountedNote(note)).toBe(counted);
  });

  it.each([
    ['invoice made from scratch', { status: 'paid', delivery_note_id: null }, true],
    ['draft invoice from scratch', { status: 'draft' }, true],
    ['pending invoice, note id 0', { status: 'pending', delivery_note_id: 0 }, true],
    ['overdue invoice, note id as text', { status: 'overdue', delivery_note_id: 'x' }, true],
    ['invoice made from a note', { status: 'paid', delivery_note_id: 4 }, false],
    ['draft invoice made from a note', { status: 'draft', delivery_note_id: '4' }, false],
  ])('%s', (_, invoice, counted) => {
    expect(isCountedInvoice(invoice)).toBe(counted);
  });

  it('a note and the invoice made from it count once; a draft note does not count', () => {
    const noteLines = lines([line({ quantity: 2, unit_price: 100, article_purchase_price: 60 })]);
    const result = collectSaleLines(
      [
        { status: 'invoiced', issue_date: '2025-03-02', line_items: noteLines },
        { status: 'draft', issue_date: '2025-03-02', line_items: noteLines },
      ],
      [{ status: 'paid', issue_date: '2025-03-05', delivery_note_id: 1, line_items: noteLines }],
      [],
    );
    expect(result).toEqual<SaleLine[]>([
      {
        date: '2025-03-02',
        article_id: 1,
        quantity: 2,
        unit_price: 100,
        purchase_price: 60,
        revenue: 200,
        cost: 120,
        margin: 80,
      },
    ]);
  });
});

describe('purchase price of a line', () => {
  const products = [
    { id: 1, purchase_price: 70 },
    { id: 2, purchase_price: null },
  ];
  it.each([
    ['stored on the line', { article_purchase_price: 60 }, 60, false],
    ['stored as text', { article_purchase_price: '55.5' }, 55.5, false],
    ['stored 0: stays 0 though the product has one today', { article_purchase_price: 0 }, 0, true],
    ['stored null: the product today', { article_purchase_price: null }, 70, false],
    ['absent: the product today', {}, 70, false],
    ['not a number: 0', { article_purchase_price: 'n/a' }, 0, true],
    ['absent, product without one', { article_id: 2 }, 0, true],
    ['absent, product gone', { article_id: 9 }, 0, true],
    ['absent, product id as text', { article_id: '1' }, 70, false],
  ])('%s', (_, fields, price, missing) => {
    const [sold] = collectSaleLines([], [{ line_items: lines([line(fields)]) }], products);
    expect(sold.purchase_price).toBe(price);
    expect(isMissingCost(sold)).toBe(missing);
    expect(sold.margin).toBe(100 - price);
  });
});

describe('damaged and odd lines', () => {
  it.each([
    ['missing', undefined],
    ['null', null],
    ['not JSON', '[{'],
    ['an object', '{"quantity":1}'],
    ['a number', '5'],
  ])('line_items %s gives no line and no error', (_, items) => {
    expect(collectSaleLines([{ status: 'delivered', line_items: items }], [], [])).toEqual([]);
  });

  it('skips null elements and quantities of 0 or less; reads missing numbers as 0', () => {
    const result = collectSaleLines(
      [],
      [
        {
          issue_date: null,
          line_items: lines([null, 3, line({ quantity: 0 }), line({ quantity: -1 }), { quantity: '2' }]),
        },
      ],
      [],
    );
    expect(result).toEqual([
      { date: '', article_id: 0, quantity: 2, unit_price: 0, purchase_price: 0, revenue: 0, cost: 0, margin: 0 },
    ]);
  });
});
