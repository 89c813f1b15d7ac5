import { describe, expect, it } from 'vitest';
import { computeDocumentTotals, parseJsonObject } from './documents';
import {
  blankRow,
  discountChange,
  editorChanged,
  queryId,
  rowWithItem,
  rowWithoutProduct,
  saveRefusal,
  withAmount,
  type EditorRow,
} from './documentEditor';
import { documentMetaFields } from './documents';
import { dueInvoices, invoiceFromNote, invoiceListRows, invoiceSave, proposedDueDate } from './invoices';

const cafe = { id: 1, name: 'Café', sku: 'C1', unit_price: 19.99, purchase_price: 12 };
const the = { id: 2, name: 'Thé', sku: null, unit_price: 12.5, purchase_price: null };

const row = (item: Parameters<typeof rowWithItem>[1], quantity: number) =>
  withAmount({ ...rowWithItem(blankRow(), item), quantity });

function form(rows: EditorRow[], discount: number, vatRate: number) {
  return {
    number: 'FA-2025-001',
    proposedNumber: 'FA-2025-001',
    clientId: 1,
    issueDate: '2025-06-01',
    dueDate: '2025-06-16',
    status: 'draft',
    rows,
    discount,
    vatRate,
  };
}

describe('editor outcomes', () => {
  it('three pickers, a discount and a rate give the stored rows, total, meta and discount', () => {
    const unpicked = withAmount({ ...blankRow(), quantity: 5, unit_price: 100 });
    const save = invoiceSave(form([row(cafe, 3), unpicked, row(the, 1)], 5, 20));
    expect(save.header.total_amount).toBe(80.96);
    expect(save.header.line_items).toBe(
      JSON.stringify([
        {
          description: 'Café',
          quantity: 3,
          unit_price: 19.99,
          amount: 3 * 19.99,
          article_id: 1,
          article_name: 'Café',
          article_purchase_price: 12,
        },
        {
          description: 'Thé',
          quantity: 1,
          unit_price: 12.5,
          amount: 12.5,
          article_id: 2,
          article_name: 'Thé',
          article_purchase_price: 0,
        },
      ]),
    );
    expect(save.header).not.toHaveProperty('delivery_note_id');
    expect(save.remise).toEqual({ type: 'fixed', value: 5, amount: 5 });
    const meta = documentMetaFields({ name: 'Atlas', payment_terms: '' }, {}, save.vatRate);
    expect(parseJsonObject(meta.company_json)).toMatchObject({ tva_rate: 20 });
    expect(meta.company_json).toContain('"tva_rate":20');
  });

  it('a row without a product is not stored, whatever its price', () => {
    const unpicked = withAmount({ ...blankRow(), quantity: 5, unit_price: 100 });
    const save = invoiceSave(form([row(the, 1), unpicked, { ...row(the, 1), quantity: 0.6, amount: 7.5 }], 0, 0));
    expect(JSON.parse(save.header.line_items as string)).toHaveLength(2);
    expect(save.header.total_amount).toBe(20);
  });

  it.each([
    // [typed, previous value, subtotal, value kept, message]
    ['25', 0, 20, 25, 'exceeds'],
    ['-3', 4, 20, 4, 'negative'],
    ['2.02', 0, 0.01 + 2.01, 2.02, ''],
    ['', 7, 20, 0, ''],
    ['20', 0, 20, 20, ''],
  ] as const)('discount %s (was %s, subtotal %s) → %s, "%s"', (typed, previous, subtotal, value, message) => {
    expect(discountChange(typed, previous, subtotal)).toEqual({ value, message });
  });

  it('a discount message stays when the rows change, and blocks the save until the field changes', () => {
    const tenner = { id: 5, name: 'Pain', unit_price: 10 };
    let rows = [row(tenner, 2)];
    let state = discountChange('25', 0, computeDocumentTotals(rows, 0, 0).subtotal);
    rows = [row(tenner, 3)];
    const subtotal = computeDocumentTotals(rows, 0, 0).subtotal;
    const refusal = () =>
      saveRefusal({ clientId: 1, rows, discountMessage: state.message, discount: state.value, subtotal });
    expect(state.message).toBe('exceeds');
    expect(refusal()).toBe('discount_shown');
    expect(saveRefusal({ clientId: 1, rows, discountMessage: '', discount: 25, subtotal })).toBeNull();
    state = discountChange('25', state.value, subtotal);
    expect(state.message).toBe('');
    expect(refusal()).toBeNull();
  });

  it.each([
    ['no client', { clientId: 0, rows: [row(cafe, 1)] }, 'select_client'],
    ['no product', { clientId: 1, rows: [blankRow()] }, 'select_product'],
    ['above the subtotal, no message', { clientId: 1, rows: [row(the, 1)], discount: 12.51 }, 'remise_exceeds'],
    ['cents: 2.02 on 0.01 + 2.01', { clientId: 1, rows: [row(the, 1)], discount: 2.02, subtotal: 0.01 + 2.01 }, null],
  ] as const)('save refusal: %s', (_name, given, expected) => {
    const rows = given.rows as readonly EditorRow[];
    const subtotal = 'subtotal' in given ? given.subtotal : computeDocumentTotals(rows, 0, 0).subtotal;
    const discount = 'discount' in given ? given.discount : 0;
    expect(saveRefusal({ clientId: given.clientId, rows, discountMessage: '', discount, subtotal })).toBe(expected);
  });

  it('removing a product keeps the quantity; picking the second of two same-named items takes its own id and price', () => {
    const twin = { id: 9, name: 'Café', unit_price: 30, purchase_price: 20 };
    const picked = rowWithItem({ ...blankRow(), quantity: 2 }, twin);
    expect(picked).toMatchObject({ article_id: 9, unit_price: 30, article_purchase_price: 20, amount: 60 });
    expect(rowWithoutProduct(picked)).toEqual({ ...blankRow(), quantity: 2 });
  });

  it.each([
    [{ clientId: 0, rows: [blankRow()], discount: 0 }, false],
    [{ clientId: 2, rows: [blankRow()], discount: 0 }, true],
    [{ clientId: 0, rows: [row(the, 1)], discount: 0 }, true],
    [{ clientId: 0, rows: [blankRow()], discount: 1 }, true],
  ])('changed: case %# → %s', (given, expected) => {
    expect(editorChanged(given)).toBe(expected);
  });

  it.each([
    ['3', 3],
    ['abc', undefined],
    ['', undefined],
    ['0', undefined],
    ['-2', undefined],
    ['2.5', undefined],
    [null, undefined],
  ])('query value %s → %s', (text, expected) => {
    expect(queryId(text)).toBe(expected);
  });

  it('proposes a due date 15 calendar days on, as a UTC date', () => {
    // In the pinned zone (UTC+9) the second moment is already 1 January locally.
    expect(proposedDueDate(new Date('2024-02-20T10:00:00Z'))).toBe('2024-03-06');
    expect(proposedDueDate(new Date('2025-12-31T23:30:00Z'))).toBe('2026-01-15');
  });
});

describe('invoice from a delivery note', () => {
  const lines = JSON.stringify([
    { description: 'Café', quantity: 2, unit_price: 10, amount: 20, article_id: '4', article_name: '' },
    { description: 'Thé', quantity: 1, unit_price: 5, amount: 5, article_id: 6.7 },
  ]);
  const note = (id: number, status: string, line_items: string | null = lines) => ({
    id,
    delivery_number: `BL-2025-00${id}`,
    client_id: 3,
    issue_date: '2025-06-01',
    status,
    line_items,
    total_amount: 25,
  });
  const notes = [note(1, 'delivered'), note(2, 'draft'), note(3, 'invoiced'), note(4, 'delivered', null)];
  const remises = [{ delivery_note_id: 1, remise_value: 3, remise_amount: 3 }];
  const metas = [
    { delivery_note_id: 1, company_json: '{"name":"Atlas","tva_rate":"14"}' },
    { delivery_note_id: 4, company_json: '{"tva_rate":"x"}' },
  ];

  it.each([
    ['delivered', '1', true],
    ['draft', '2', false],
    ['invoiced', '3', false],
    ['missing', '99', false],
    ['not a number', 'abc', false],
  ])('%s note (fromBL=%s) → locked: %s', (_name, fromBL, locked) => {
    expect(invoiceFromNote(queryId(fromBL), notes, remises, metas) !== null).toBe(locked);
  });

  it('brings the note lines, discount, rate and client', () => {
    const made = invoiceFromNote(1, notes, remises, metas)!;
    expect(made.clientId).toBe(3);
    expect(made.discount).toBe(3);
    expect(made.vatRate).toBe(14);
    expect(made.rows.map((r) => [r.article_id, r.article_name])).toEqual([
      [4, 'Café'],
      [6, 'Thé'],
    ]);
  });

  it('a note without lines gives one blank row; a rate that is no number gives 0, no discount row 0', () => {
    expect(invoiceFromNote(4, notes, remises, metas)).toMatchObject({ rows: [blankRow()], vatRate: 0, discount: 0 });
    const save = invoiceSave({ ...form([row(cafe, 1)], 0, 0), noteId: 4 });
    expect(save.header.delivery_note_id).toBe(4);
  });
});

describe('invoice list', () => {
  const inv = (id: number, status: string, due_date: string | null, client_id = 1, invoice_number = `FA-${id}`) => ({
    id,
    status,
    due_date,
    client_id,
    invoice_number,
  });

  it.each([
    ['paid, past due', inv(1, 'paid', '2025-06-01'), false],
    ['draft, past due', inv(2, 'draft', '2025-06-01'), true],
    ['due today', inv(3, 'pending', '2025-06-10'), true],
    ['due tomorrow', inv(4, 'overdue', '2025-06-11'), false],
    ['no due date', inv(5, 'pending', null), false],
    ['empty due date', inv(6, 'pending', ''), false],
  ])('due panel: %s → %s', (_name, invoice, due) => {
    expect(dueInvoices([invoice], '2025-06-10')).toHaveLength(due ? 1 : 0);
  });

  it('lists due invoices earliest first', () => {
    const rows = [inv(1, 'draft', '2025-06-09'), inv(2, 'draft', '2025-01-02'), inv(3, 'pending', '2025-03-01')];
    expect(dueInvoices(rows, '2025-06-10').map((i) => i.id)).toEqual([2, 3, 1]);
  });

  const clients = [
    { id: 1, name: 'Amal', email: 'contact@atlas.ma' },
    { id: 2, name: 'Karim', email: null },
  ];
  const invoices = [inv(1, 'draft', null, 1), inv(2, 'paid', null, 2), inv(3, 'draft', null, 7, 'FA-X')];

  it.each([
    ['', 'all', [3, 2, 1]],
    ['', 'draft', [3, 1]],
    ['ATLAS', 'all', [1]],
    ['karim', 'all', [2]],
    ['fa-x', 'all', [3]],
    ['ma', 'paid', []],
  ])('search "%s", status %s → %o', (search, status, ids) => {
    expect(invoiceListRows(invoices, clients, search, status).map((i) => i.id)).toEqual(ids);
  });
});
