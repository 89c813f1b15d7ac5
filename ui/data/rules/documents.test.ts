import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  clientSnapshotFrom,
  companySnapshotFrom,
  computeDocumentTotals,
  computeRemise,
  documentMetaFields,
  nextDocumentNumber,
  parseJsonObject,
  parseLineItems,
} from './documents';

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Africa/Casablanca';
});
afterAll(() => {
  process.env.TZ = zone;
});

describe('parseLineItems', () => {
  it.each([
    ['[{"article_id":1,"quantity":2}]', [{ article_id: 1, quantity: 2 }]],
    ['[]', []],
    ['[null,3]', [null, 3]],
    ['{"article_id":1}', []], // an object, not an array
    ['not json', []],
    ['', []],
    [null, []],
    [undefined, []],
    [42, []],
  ])('%j', (lineItems, lines) => {
    expect(parseLineItems({ line_items: lineItems })).toEqual(lines);
  });

  it('reads a missing document as no lines', () => {
    expect(parseLineItems(null)).toEqual([]);
  });
});

describe('parseJsonObject', () => {
  it.each([
    ['{"name":"Atlas","tva_rate":0}', { name: 'Atlas', tva_rate: 0 }],
    ['[1,2]', {}], // an array is no object here
    ['null', {}],
    ['12', {}],
    ['"text"', {}],
    ['true', {}],
    ['{broken', {}],
    ['', {}],
    [null, {}],
    [undefined, {}],
  ])('%j', (text, object) => {
    expect(parseJsonObject(text)).toEqual(object);
  });
});

describe('nextDocumentNumber', () => {
  afterEach(() => {
    vi.useRealTimers();
  });
  const in2026 = new Date(2026, 4, 10);
  const rows = (column: string, ...numbers: unknown[]) => numbers.map((n) => ({ [column]: n }));

  it.each([
    ['the sequence goes on across years', 'FA-', rows('invoice_number', 'FA-2025-007', 'FA-2025-012'), 'FA-2026-013'],
    ['no rows', 'FA-', [], 'FA-2026-001'],
    ['no list', 'BL-', null, 'BL-2026-001'],
    ['the padding only lengthens short numbers', 'BL-', rows('delivery_number', 'BL-2026-999'), 'BL-2026-1000'],
    ['a typed number counts by its trailing digits', 'BL-', rows('delivery_number', 'X12'), 'BL-2026-013'],
    ['trailing white space is allowed', 'BL-', rows('delivery_number', 'BL-2026-020 \t'), 'BL-2026-021'],
    ['a number ending in a letter counts nothing', 'BL-', rows('delivery_number', 'BL-2026-015-A'), 'BL-2026-001'],
    ['missing numbers count nothing', 'DEV-', rows('quote_number', null, undefined), 'DEV-2026-001'],
    ['quotes across years', 'DEV-', rows('quote_number', 'DEV-2025-041', 'DEV-2026-003'), 'DEV-2026-042'],
    ['only the column of the kind is read', 'DEV-', rows('invoice_number', 'FA-2026-050'), 'DEV-2026-001'],
    ['a stored number that is a number', 'FA-', rows('invoice_number', 77), 'FA-2026-078'],
    [
      'a typed run of 20 digits still gives the next number',
      'FA-',
      rows('invoice_number', 'FA-2026-99999999999999999999'),
      'FA-2026-100000000000000000000',
    ],
    ['digits from other scripts are no digits', 'FA-', rows('invoice_number', 'FA-٢٠'), 'FA-2026-001'],
  ] as const)('%s', (_name, prefix, list, next) => {
    expect(nextDocumentNumber(prefix, list as never, in2026)).toBe(next);
  });

  it('takes the local year from the clock: New Year in Casablanca is an hour before UTC', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-12-31T23:30:00Z'));
    expect(nextDocumentNumber('FA-', [])).toBe('FA-2026-001');
  });
});

describe('computeRemise', () => {
  it.each([
    [100, 5, { type: 'fixed', value: 5, amount: 5 }],
    [20, 25, { type: 'fixed', value: 25, amount: 20 }], // never above the subtotal
    [20, -3, { type: 'fixed', value: 0, amount: 0 }],
    [20, 'abc', { type: 'fixed', value: 0, amount: 0 }],
    [20, '2.5', { type: 'fixed', value: 2.5, amount: 2.5 }],
    [-10, 5, { type: 'fixed', value: 5, amount: 0 }],
    [100, 1.005, { type: 'fixed', value: 1.005, amount: 1.01 }],
    [72.47, 80, { type: 'fixed', value: 80, amount: 72.47 }],
  ])('on %s, a discount of %j', (subtotal, value, remise) => {
    expect(computeRemise(subtotal, value)).toEqual(remise);
  });
});

describe('computeDocumentTotals', () => {
  const line = (quantity: number, unit_price: number, article_id = 1) => ({
    quantity,
    unit_price,
    amount: quantity * unit_price,
    article_id,
  });

  it.each([
    [
      'the worked example',
      [line(3, 19.99), line(1, 12.5, 2)],
      5,
      20,
      { subtotal: 72.47, remise: 5, totalHt: 67.47, tva: 13.49, totalTtc: 80.96 },
    ],
    [
      'a row without a product counts in no total',
      [line(2, 10), line(5, 100, 0)],
      0,
      0,
      { subtotal: 20, remise: 0, totalHt: 20, tva: 0, totalTtc: 20 },
    ],
    [
      'a discount above the subtotal is capped',
      [line(2, 10)],
      25,
      20,
      { subtotal: 20, remise: 20, totalHt: 0, tva: 0, totalTtc: 0 },
    ],
    [
      'a negative discount counts 0',
      [line(2, 10)],
      -3,
      0,
      { subtotal: 20, remise: 0, totalHt: 20, tva: 0, totalTtc: 20 },
    ],
    [
      'a rate that is no number counts 0',
      [line(1, 10)],
      0,
      'x',
      { subtotal: 10, remise: 0, totalHt: 10, tva: 0, totalTtc: 10 },
    ],
    [
      'amounts that are no numbers count 0, missing rows are skipped',
      [{ article_id: 1, amount: 'n/a' }, null, { article_id: '2', amount: '4.5' }],
      0,
      10,
      { subtotal: 4.5, remise: 0, totalHt: 4.5, tva: 0.45, totalTtc: 4.95 },
    ],
    ['no rows', null, 5, 20, { subtotal: 0, remise: 0, totalHt: 0, tva: 0, totalTtc: 0 }],
  ])('%s', (_name, rows, remise, rate, totals) => {
    expect(computeDocumentTotals(rows as never, remise, rate)).toEqual(totals);
  });

  it('leaves the subtotal unrounded: 3 × 0.10 keeps its binary hair', () => {
    const { subtotal, totalHt } = computeDocumentTotals([line(3, 0.1)], 0, 0);
    expect(subtotal).toBe(3 * 0.1);
    expect(subtotal).not.toBe(0.3);
    expect(totalHt).toBe(0.3);
  });
});

describe('company snapshot', () => {
  const KEYS = [
    'name',
    'tax_id',
    'companyId',
    'address',
    'phone',
    'email',
    'patente',
    'rc',
    'logo',
    'ice',
    'cinss',
    'legal_form',
    'capital',
    'city',
    'rib',
    'website',
    'payment_terms',
    'tva_rate',
  ];
  const none = { business_info: [], company_info: [], business_logo: [], business_extra: [], business_tva: [] };

  it('has the 18 keys in order, with the defaults when nothing is stored', () => {
    const snapshot = companySnapshotFrom(none);
    expect(Object.keys(snapshot)).toEqual(KEYS);
    expect(snapshot).toEqual({ ...Object.fromEntries(KEYS.map((k) => [k, ''])), companyId: 0, tva_rate: 20 });
  });

  it('takes the first row by lowest id of each table; empty values give the defaults', () => {
    const snapshot = companySnapshotFrom({
      business_info: [
        { id: 7, name: 'Later' },
        { id: 3, name: 'Atlas', tax_id: 'IF1', address: null, phone: 0, email: 'a@b.ma' },
      ],
      company_info: [{ id: 1, patente: 'P', rc: '' }],
      business_logo: [{ id: 1, logo: 'data:image/png;base64,AA' }],
      business_extra: [{ id: 1, ice: 'ICE', cinss: 'C', city: 'Fès', payment_terms: '30 jours' }],
      business_tva: [{ id: 1, tva_rate: 0 }],
    });
    expect(Object.keys(snapshot)).toEqual(KEYS);
    expect(snapshot).toMatchObject({
      name: 'Atlas',
      tax_id: 'IF1',
      companyId: 3,
      address: '',
      phone: '',
      email: 'a@b.ma',
      patente: 'P',
      rc: '',
      logo: 'data:image/png;base64,AA',
      ice: 'ICE',
      city: 'Fès',
      payment_terms: '30 jours',
      tva_rate: 0, // a stored 0 is kept
    });
  });

  it.each([
    [[], 20],
    [[{ id: 1, tva_rate: null }], 20],
    [[{ id: 1 }], 20],
    [[{ id: 1, tva_rate: 0 }], 0],
    [[{ id: 1, tva_rate: 7 }], 7],
  ])('business_tva %j gives the rate %s', (business_tva, rate) => {
    expect(companySnapshotFrom({ ...none, business_tva }).tva_rate).toBe(rate);
  });
});

describe('client snapshot', () => {
  const clients = [
    { id: 1, name: 'Amal', address: 'Rabat', phone: '06', email: null },
    { id: 2, name: 'Other' },
  ];
  const extras = [
    { id: 5, client_id: 2, ice: 'X', if_tax: 'Y' },
    { id: 6, client_id: 1, ice: 'ICE1', if_tax: 'IF1' },
  ];

  it.each([
    [1, { id: 1, name: 'Amal', address: 'Rabat', phone: '06', email: '', ice: 'ICE1', if_tax: 'IF1' }],
    ['1', { id: 1, name: 'Amal', address: 'Rabat', phone: '06', email: '', ice: 'ICE1', if_tax: 'IF1' }],
    [9, { id: 9, name: '', address: '', phone: '', email: '', ice: '', if_tax: '' }],
    [undefined, { id: 0, name: '', address: '', phone: '', email: '', ice: '', if_tax: '' }],
    ['abc', { id: 0, name: '', address: '', phone: '', email: '', ice: '', if_tax: '' }],
  ])('client %j', (id, snapshot) => {
    const built = clientSnapshotFrom(id, clients, extras);
    expect(built).toEqual(snapshot);
    expect(Object.keys(built)).toEqual(['id', 'name', 'address', 'phone', 'email', 'ice', 'if_tax']);
  });
});

describe('the meta row', () => {
  it('stores the editor rate in place of the built one, at its place, and the terms as text', () => {
    const company = companySnapshotFrom({
      business_info: [{ id: 1, name: 'Atlas' }],
      company_info: [],
      business_logo: [],
      business_extra: [{ id: 1, payment_terms: '30 jours' }],
      business_tva: [],
    });
    const meta = documentMetaFields(company, { id: 1, name: 'Amal' }, '7.5');
    const stored = JSON.parse(meta.company_json) as Record<string, unknown>;
    expect(Object.keys(stored).at(-1)).toBe('tva_rate');
    expect(stored.tva_rate).toBe(7.5);
    expect(meta.company_json).toBe(JSON.stringify(stored)); // compact
    expect(meta).toMatchObject({ client_json: '{"id":1,"name":"Amal"}', payment_terms: '30 jours' });
  });

  it.each([
    ['abc', 0],
    [undefined, 0],
    [Infinity, 0],
    [20, 20],
  ])('a rate of %j is stored as %s', (rate, stored) => {
    expect(JSON.parse(documentMetaFields({}, {}, rate).company_json)).toEqual({ tva_rate: stored });
  });

  it('a company snapshot that could not be built keeps the rate alone and no terms', () => {
    expect(documentMetaFields({}, {}, 0)).toEqual({
      company_json: '{"tva_rate":0}',
      client_json: '{}',
      payment_terms: '',
    });
  });
});
