import { describe, expect, it } from 'vitest';
import { documentSheetModel, isInlineImage, type SheetSources } from './documentSheet';

const live = {
  client: { id: 4, name: 'Live client', address: 'Live street', phone: '0600', email: 'live@c.ma' },
  businessInfo: { id: 1, name: 'Live shop', address: 'Live avenue', phone: '0522', email: 'shop@x.ma', tax_id: 'IF-L' },
  companyInfo: { id: 1, patente: 'P-L', rc: 'RC-L' },
  liveLogo: 'data:image/png;base64,TElWRQ==',
  liveRate: 14,
};

const meta = (company: Record<string, unknown>, client: Record<string, unknown>, terms?: string) => ({
  invoice_id: 1,
  company_json: JSON.stringify(company),
  client_json: JSON.stringify(client),
  ...(terms === undefined ? {} : { payment_terms: terms }),
});

const doc = { id: 1, client_id: 4, line_items: '[]', total_amount: 0 };

describe('documentSheetModel: copy, then live row, then default', () => {
  const full = { name: 'Copy shop', phone: '0611', tax_id: 'IF-C', patente: 'P-C', rc: 'RC-C', tva_rate: 20 };
  const empty = { name: '', phone: '', tax_id: '', patente: '', rc: '', tva_rate: 0, ice: '' };
  it.each([
    [
      'copy with the key',
      meta(full, { name: 'Copy client', phone: '0711' }, 'Sous 10 jours'),
      live,
      'Copy shop',
      '0611',
      'IF-C',
      'P-C',
      'RC-C',
      'Copy client',
      '0711',
      20,
      'Sous 10 jours',
    ],
    ['copy with ""', meta(empty, { name: '', phone: '' }, ''), live, '', '', '', '', '', '', '', 0, null],
    [
      'copy without the keys',
      meta({}, {}),
      live,
      'Live shop',
      '0522',
      'IF-L',
      'P-L',
      'RC-L',
      'Live client',
      '0600',
      14,
      null,
    ],
    [
      'no meta row (live only)',
      null,
      live,
      'Live shop',
      '0522',
      'IF-L',
      'P-L',
      'RC-L',
      'Live client',
      '0600',
      14,
      null,
    ],
    [
      'an unparsable copy',
      { company_json: '{oops', client_json: '[1]' },
      live,
      'Live shop',
      '0522',
      'IF-L',
      'P-L',
      'RC-L',
      'Live client',
      '0600',
      14,
      null,
    ],
    ['nothing', null, {}, null, '', '', '', '', null, '', 0, null],
  ] as const)(
    '%s',
    (_name, metaRow, liveRows, seller, phone, ifTax, patente, rc, clientName, clientPhone, rate, terms) => {
      const model = documentSheetModel({ document: doc, meta: metaRow, ...liveRows } as SheetSources);
      expect(model.seller).toMatchObject({ name: seller, phone, tax_id: ifTax, patente, rc });
      expect(model.client).toMatchObject({ name: clientName, phone: clientPhone, id: '4' });
      expect(model.rate).toBe(rate);
      expect(model.terms).toBe(terms);
    },
  );

  it('has no live fallback for the fields only the copy carries, and takes the live logo', () => {
    const bare = documentSheetModel({ document: doc, ...live, businessInfo: { ...live.businessInfo, ice: 'X' } });
    expect(bare.seller).toMatchObject({ ice: '', city: '', website: '', rib: '', cinss: '', logo: live.liveLogo });
    expect(bare.client).toMatchObject({ ice: '', if_tax: '' });
    const copied = documentSheetModel({ document: doc, meta: meta({ ice: '', logo: '' }, { ice: 'C-ICE' }), ...live });
    expect(copied.seller).toMatchObject({ ice: '', logo: '' });
    expect(copied.client.ice).toBe('C-ICE');
  });

  it('prints the stored TOTAL TTC when non-zero, else the figures worked out from the stored lines', () => {
    const lines = JSON.stringify([
      { description: 'A', quantity: 3, unit_price: 19.99, amount: 59.97, article_id: 1 },
      { description: 'B', quantity: 1, unit_price: 12.5, amount: 12.5, article_id: 0 },
      { description: 'C', quantity: 'x', unit_price: 'y', amount: 'z', article_id: 2 },
    ]);
    const remise = { remise_type: 'fixed', remise_value: 5, remise_amount: 5 };
    const computed = documentSheetModel({ document: { ...doc, line_items: lines }, remise, liveRate: 20 });
    expect(computed).toMatchObject({ subtotal: 72.47, totalHt: 67.47, tva: 13.49, totalTtc: 80.96 });
    expect(computed.lines[2]).toEqual({ description: 'C', quantity: 'x', unitPrice: 0, amount: 0 });
    const stored = documentSheetModel({ document: { ...doc, line_items: lines, total_amount: 99.5 }, remise });
    expect(stored.totalTtc).toBe(99.5);
  });

  it.each([
    ['none', null, null],
    ['fixed', { remise_type: 'fixed', remise_value: 12, remise_amount: 12 }, { type: 'fixed', value: 12, amount: 12 }],
    [
      'percent',
      { remise_type: 'percent', remise_value: 10, remise_amount: 7.5 },
      { type: 'percent', value: 10, amount: 7.5 },
    ],
    [
      'odd values',
      { remise_type: 'PERCENT', remise_value: 'abc', remise_amount: null },
      { type: 'fixed', value: 0, amount: 0 },
    ],
  ])('reads a discount row: %s', (_name, remise, expected) => {
    expect(documentSheetModel({ document: doc, remise }).discount).toEqual(expected);
  });

  it('prints a rate that is no finite number as 0', () => {
    expect(documentSheetModel({ document: doc, meta: meta({ tva_rate: 'Infinity' }, {}) }).rate).toBe(0);
    expect(documentSheetModel({ document: doc, liveRate: 'abc' }).rate).toBe(0);
  });

  it('takes the invoice notes and the linked note number', () => {
    const model = documentSheetModel({
      document: doc,
      invoiceNote: { notes: 'Ligne 1\nLigne 2' },
      linkedNote: { delivery_number: 'BL-2026-004' },
    });
    expect(model).toMatchObject({ notes: 'Ligne 1\nLigne 2', linkedNumber: 'BL-2026-004' });
  });

  it('draws only inline images', () => {
    expect(isInlineImage('data:image/png;base64,AA')).toBe(true);
    expect(isInlineImage('http://x/logo.png')).toBe(false);
    expect(isInlineImage('data:text/html,<b>')).toBe(false);
  });
});
