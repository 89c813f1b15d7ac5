import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { reportModel, type DeliveryNote, type Invoice, type Product, type ReportLists } from './reportModel';

const zone = process.env.TZ;
afterAll(() => {
  process.env.TZ = zone;
});

let nextId = 1;
const product = (fields: Partial<Product>): Product => ({
  id: nextId++,
  name: 'Produit',
  sku: null,
  quantity: 0,
  reorder_level: 0,
  unit_price: 0,
  supplier_id: null,
  purchase_price: null,
  ...fields,
});
const note = (issue_date: string | null, items: unknown[], status = 'delivered'): DeliveryNote => ({
  id: nextId++,
  delivery_number: null,
  client_id: null,
  issue_date,
  status,
  line_items: JSON.stringify(items),
  total_amount: null,
});
const invoice = (issue_date: string | null, items: unknown[], fields: Partial<Invoice> = {}): Invoice => ({
  id: nextId++,
  invoice_number: null,
  client_id: null,
  issue_date,
  due_date: null,
  status: 'paid',
  line_items: JSON.stringify(items),
  total_amount: null,
  delivery_note_id: null,
  ...fields,
});
/** A line of `quantity` × `price` bought at `cost` (the key absent when undefined). */
const sold = (article_id: number, quantity: number, price: number, cost?: number) => ({
  article_id,
  quantity,
  unit_price: price,
  ...(cost === undefined ? {} : { article_purchase_price: cost }),
});
const lists = (fields: Partial<ReportLists>): ReportLists => ({
  products: [],
  suppliers: [],
  movements: [],
  notes: [],
  invoices: [],
  ...fields,
});

describe.each(['Africa/Casablanca', 'Europe/Paris'])('earnings in %s', (tz) => {
  beforeAll(() => {
    process.env.TZ = tz;
  });

  it('counts a delivered note once, with the invoice made from it, a draft invoice and not a draft note', () => {
    const line = sold(1, 2, 100, 60);
    const model = reportModel(
      lists({
        products: [product({ id: 1, name: 'Café', purchase_price: 90 })],
        notes: [note('2025-03-02', [line], 'invoiced'), note('2025-03-02', [line], 'draft')],
        invoices: [
          invoice('2025-03-03', [line], { delivery_note_id: 5 }),
          invoice('2025-03-04', [sold(1, 1, 50)], { status: 'draft' }),
        ],
      }),
      new Date(2025, 2, 4, 10),
    );
    const e = model.earnings;
    // 80 from the note; the draft invoice takes today's purchase price 90: −40.
    expect(e.total.value).toBe(40);
    expect(e.months).toMatchObject([
      { key: '2025-03', revenue: 250, cost: 210, margin: 40, missing: 0, current: true },
    ]);
    expect(e.today).toEqual({ value: -40, series: [0, 0, 0, 0, 80, 0, -40] });
    expect(e.missingCount).toBe(0);
  });

  it('flags lines without a purchase price and takes their whole revenue as margin', () => {
    const model = reportModel(
      lists({
        products: [product({ id: 1, name: 'Thé', purchase_price: 30 })],
        notes: [note('2025-03-02', [sold(1, 1, 100, 0), sold(1, 1, 100, null as unknown as number), sold(1, 1, 100)])],
      }),
      new Date(2025, 2, 4, 10),
    );
    const e = model.earnings;
    expect(e.total.value).toBe(100 + 70 + 70);
    expect(e.missingCount).toBe(1);
    expect(e.months[0]).toMatchObject({ missing: 1, revenue: 300, cost: 60 });
    expect(e.top).toMatchObject([{ name: 'Thé', quantity: 3, margin: 240, missing: 1, perUnit: 80, share: 100 }]);
  });

  it.each([
    // The moments are local times, made inside the test once the zone is set.
    ['1 January', [2025, 0, 1, 0, 20], '2024-12-31', '2025-01-01'],
    ['the 1st of a month', [2025, 4, 1, 23, 50], '2025-04-30', '2025-05-01'],
    ['the day after a clock change', [2025, 2, 31, 0, 30], '2025-03-30', '2025-03-31'],
  ] as const)('on %s yesterday and today are the local calendar days', (_, [y, m, d, h, min], yesterday, today) => {
    const now = new Date(y, m, d, h, min);
    const model = reportModel(
      lists({ notes: [note(yesterday, [sold(9, 1, 100, 0)]), note(today, [sold(9, 1, 150, 0)])] }),
      now,
    );
    const e = model.earnings;
    expect(e.today.value).toBe(150);
    expect(e.today.delta).toBe(50);
    expect(e.today.series.slice(-2)).toEqual([100, 150]);
    if (today.slice(0, 7) !== yesterday.slice(0, 7)) {
      expect(e.month).toMatchObject({ value: 150, delta: 50 });
      expect(e.months.map((m) => m.key)).toEqual([today.slice(0, 7), yesterday.slice(0, 7)]);
    } else {
      expect(e.month.value).toBe(250);
    }
    expect(e.months[0].current).toBe(true);
  });

  it('on 1 January the year compares with the previous one and the yearly series ends now', () => {
    const model = reportModel(
      lists({ notes: [note('2024-06-01', [sold(9, 1, 200, 0)]), note('2025-01-01', [sold(9, 1, 100, 0)])] }),
      new Date(2025, 0, 1, 9),
    );
    const e = model.earnings;
    expect(e.year).toEqual({ value: 100, delta: -50, series: [0, 0, 0, 200, 100] });
    expect(e.previousYear).toBe('2024');
    // Yesterday made nothing: no comparison for today.
    expect(e.today.delta).toBeUndefined();
  });

  it('on 31 March the six-month chart holds February; a negative month is a flat bar but counts', () => {
    const model = reportModel(
      lists({
        notes: [
          note('2025-02-10', [sold(9, 1, 2400, 0)]),
          note('2025-01-10', [sold(9, 1, 100, 150)]),
          note('2025-03-31', [sold(9, 1, 1200, 0)]),
        ],
      }),
      new Date(2025, 2, 31, 18),
    );
    const { chart, months, total } = model.earnings;
    expect(chart.top).toBe(2400);
    expect(chart.bars.map((b) => [b.key, b.monthIndex, b.height])).toEqual([
      ['2024-10', 9, undefined],
      ['2024-11', 10, undefined],
      ['2024-12', 11, undefined],
      ['2025-01', 0, undefined],
      ['2025-02', 1, 86],
      ['2025-03', 2, 43],
    ]);
    expect(months.find((m) => m.key === '2025-01')).toMatchObject({ margin: -50, rate: -50 });
    expect(total.value).toBe(3550);
    expect(total.series.slice(-3)).toEqual([-50, 2400, 1200]);
  });

  it('a tiny month still gets a bar of at least 4 %; float dust gets none', () => {
    const model = reportModel(
      lists({
        notes: [
          note('2025-03-01', [sold(9, 1, 1000, 0)]),
          note('2025-02-01', [sold(9, 1, 1, 0)]),
          note('2025-01-01', [sold(9, 3, 0.1, 0.1), sold(9, 1, 0.30000000000000004, 0.3)]),
        ],
      }),
      new Date(2025, 2, 15, 12),
    );
    const heights = model.earnings.chart.bars.slice(-3).map((b) => b.height);
    expect(heights).toEqual([undefined, 4, 86]);
  });

  it('thirteen months of sales: the table keeps the twelve latest, newest first', () => {
    const notes = Array.from({ length: 13 }, (_, i) => {
      const month = String((i % 12) + 1).padStart(2, '0');
      return note(`${2024 + Math.floor(i / 12)}-${month}-15`, [sold(9, 1, 10 + i, 0)]);
    });
    const model = reportModel(lists({ notes }), new Date(2025, 0, 20, 12));
    const keys = model.earnings.months.map((m) => m.key);
    expect(keys).toHaveLength(12);
    expect(keys[0]).toBe('2025-01');
    expect(keys[11]).toBe('2024-02');
    expect(model.earnings.months[0]).toMatchObject({ year: 2025, monthIndex: 0, current: true });
    expect(model.earnings.total.series).toEqual([11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22]);
  });

  it('names a vanished product "#id" and ranks the five best', () => {
    const notes = [1, 2, 3, 4, 5, 6].map((id) => note('2025-03-01', [sold(id, 2, id * 10, 0)]));
    const model = reportModel(
      lists({ products: [product({ id: 6, name: 'Sucre' }), product({ id: 5, name: 'Riz' })], notes }),
      new Date(2025, 2, 2),
    );
    const top = model.earnings.top;
    expect(top.map((p) => p.name)).toEqual(['Sucre', 'Riz', '#4', '#3', '#2']);
    expect(top[0]).toMatchObject({ quantity: 2, margin: 120, perUnit: 60 });
    expect(top[0].share).toBeCloseTo((120 / 420) * 100);
  });

  it('without sales: zeros, no months, no top products', () => {
    const e = reportModel(
      lists({ notes: [note('2025-03-01', [sold(1, 1, 100)], 'draft')] }),
      new Date(2025, 2, 2),
    ).earnings;
    expect(e.hasSales).toBe(false);
    expect(e.months).toEqual([]);
    expect(e.top).toEqual([]);
    expect(e.chart.top).toBe(0);
    expect(e.total).toEqual({ value: 0, series: Array(12).fill(0) });
  });
});

describe('stock figures', () => {
  const items = [
    product({ id: 1, name: 'A', quantity: 10, reorder_level: 2, unit_price: 5, supplier_id: 7 }),
    product({ id: 2, name: 'B', quantity: 1, reorder_level: 2, unit_price: 100, supplier_id: 8 }),
    product({ id: 3, name: 'C', quantity: 0, reorder_level: 0, unit_price: 3, supplier_id: 7 }),
    product({ id: 4, name: 'D', quantity: 4, reorder_level: 1, unit_price: 1, supplier_id: 99 }),
  ];
  const suppliers = [
    { id: 7, name: 'Sud', contact_person: null, email: null, phone: null },
    { id: 8, name: 'Nord', contact_person: null, email: null, phone: null },
  ];
  const movement = (item_id: number | string, quantity_change: number, date: string | null) => ({
    id: nextId++,
    item_id: item_id as number,
    quantity_change,
    movement_type: null,
    date,
  });

  it('wait for the products', () => {
    expect(reportModel(lists({ products: undefined }), new Date()).stock).toBeUndefined();
  });

  it('sum value, units in and out, and count low products', () => {
    const model = reportModel(
      lists({
        products: items,
        suppliers,
        movements: [movement(1, 5, '2025-01-02'), movement('1', -2, null), movement(2, -3, '2025-02-01')],
      }),
      new Date(2025, 2, 1),
    );
    expect(model.stock).toEqual({ value: 154, inQty: 5, outQty: 5, lowCount: 2 });
    expect(model.rows.map((r) => [r.item.name, r.supplier?.name, r.inQty, r.outQty, r.low])).toEqual([
      ['A', 'Sud', 5, 2, false],
      ['B', 'Nord', 0, 3, true],
      ['C', 'Sud', 0, 0, true],
      ['D', undefined, 0, 0, false],
    ]);
    expect(model.suppliers.map((g) => [g.supplier.name, g.value, g.count, g.width])).toEqual([
      ['Nord', 100, 1, 100],
      ['Sud', 50, 2, 50],
    ]);
  });

  it('a supplier group worth nothing gets no bar, a small one at least 6 %', () => {
    const model = reportModel(
      lists({
        products: [
          product({ quantity: 1, unit_price: 1000, supplier_id: 7 }),
          product({ quantity: 1, unit_price: 1, supplier_id: 8 }),
        ],
        suppliers,
      }),
      new Date(),
    );
    expect(model.suppliers.map((g) => g.width)).toEqual([100, 6]);
    const empty = reportModel(lists({ products: [product({ supplier_id: 7 })], suppliers }), new Date());
    expect(empty.suppliers.map((g) => g.width)).toEqual([0]);
  });

  it('movements per month: twelve latest, oldest first, scaled on the largest bar', () => {
    const movements = Array.from({ length: 14 }, (_, i) =>
      movement(1, i === 13 ? -50 : 10, `${2024 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, '0')}-03`),
    );
    movements.push(movement(1, 5, null), movement(1, 1, ''));
    const months = reportModel(lists({ movements }), new Date()).movements;
    expect(months.map((m) => m.key)).toEqual([
      '2024-03',
      '2024-04',
      '2024-05',
      '2024-06',
      '2024-07',
      '2024-08',
      '2024-09',
      '2024-10',
      '2024-11',
      '2024-12',
      '2025-01',
      '2025-02',
    ]);
    expect(months[11]).toEqual({ key: '2025-02', in: 0, out: 50, inHeight: 4, outHeight: 100 });
    expect(months[0]).toMatchObject({ in: 10, inHeight: 20, outHeight: 4 });
  });
});
