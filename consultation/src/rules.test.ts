import { describe, expect, it } from 'vitest';
import { I18N, LANGS, chooseLang, lookupF } from './i18n';
import {
  byPaymentDateDesc,
  clientFigures,
  dateIso,
  docTotals,
  fmt,
  fmtInt,
  isBlank,
  parseLines,
  payMethodKey,
  q,
  statusInfo,
  timeIso,
  type Row,
} from './rules';

const iso = (s: string) => '\u2066' + s + '\u2069';
const NNBSP = '\u202f';

describe('formatting', () => {
  it.each([
    [12345.5, `12${NNBSP}345,50 Dhs`],
    [0, '0,00 Dhs'],
    [null, '0,00 Dhs'],
    [undefined, '0,00 Dhs'],
    ['7.1', '7,10 Dhs'],
    [-1234567.891, `-1${NNBSP}234${NNBSP}567,89 Dhs`],
  ])('fmt(%j) is %j, isolated', (n, text) => {
    expect(fmt(n)).toBe(iso(text));
  });

  it('fmt falls back to the plain text when the value is not a number', () => {
    expect(fmt('abc')).toBe('abc');
  });

  it.each([
    [3, '3'],
    [1234, `1${NNBSP}234`],
    [2.12345, '2,123'],
    [null, '0'],
    ['', '0'],
  ])('fmtInt(%j) is %j, isolated', (n, text) => {
    expect(fmtInt(n)).toBe(iso(text));
  });

  it('dateIso keeps the stored text and isolates it, empty for a missing date', () => {
    expect(dateIso('2026-03-04')).toBe(iso('2026-03-04'));
    expect(dateIso(null)).toBe(iso(''));
    expect(dateIso('<b>x</b>')).toBe(iso('<b>x</b>'));
  });

  it('timeIso gives the local hours and minutes, empty when missing or not a date', () => {
    const d = new Date(2026, 0, 2, 7, 5);
    expect(timeIso(d.toISOString())).toBe(iso('07:05'));
    expect(timeIso('')).toBe('');
    expect(timeIso(null)).toBe('');
    expect(timeIso('not a date')).toBe('');
  });
});

describe('q', () => {
  it.each([
    ['api/overview', '1234', 'api/overview?pin=1234'],
    ['api/table/x?limit=1', '1234', 'api/table/x?limit=1&pin=1234'],
    ['api/overview', '', 'api/overview?pin='],
    ['api/overview', 'a b&c=d', 'api/overview?pin=a%20b%26c%3Dd'],
  ])('q(%j) with PIN %j', (address, pin, out) => {
    expect(q(address, pin)).toBe(out);
  });
});

describe('message table', () => {
  it('every language has the same 151 keys and the descriptive members', () => {
    const keys = (l: (typeof LANGS)[number]) =>
      Object.keys(I18N[l])
        .filter((k) => !k.startsWith('_'))
        .sort();
    expect(keys('fr')).toHaveLength(151);
    expect(keys('ar')).toEqual(keys('fr'));
    expect(keys('en')).toEqual(keys('fr'));
    expect(LANGS.map((l) => [I18N[l]._label, I18N[l]._short, I18N[l]._dir])).toEqual([
      ['Français', 'FR', 'ltr'],
      ['العربية', 'ع', 'rtl'],
      ['English', 'EN', 'ltr'],
    ]);
  });

  it('the same five keys are functions in every language, the rest texts; Arabic texts are in Arabic script', () => {
    for (const l of LANGS) {
      const fns = Object.entries(I18N[l])
        .filter(([, v]) => typeof v === 'function')
        .map(([k]) => k)
        .sort();
      expect(fns).toEqual(['blsN', 'devisN', 'facturesN', 'noLines', 'records']);
    }
    const latinOnly = Object.entries(I18N.ar).filter(
      ([k, v]) => !k.startsWith('_') && typeof v === 'string' && k !== 'topTitle' && !/[\u0600-\u06ff]/.test(v),
    );
    expect(latinOnly).toEqual([]);
  });

  it.each([
    ['fr', 0, '0 enregistrement'],
    ['fr', 1, '1 enregistrement'],
    ['fr', 2, '2 enregistrements'],
    ['en', 1, '1 record'],
    ['en', 5, '5 records'],
    ['ar', 1, '1 سجل'],
    ['ar', 12, '12 سجل'],
  ] as const)('records in %s for %d', (lang, n, text) => {
    expect(lookupF(lang, 'records', n)).toBe(text);
  });

  it('falls back to French, then to the key', () => {
    const ar = I18N.ar as Record<string, unknown>;
    const saved = ar.retry;
    delete ar.retry;
    try {
      expect(lookupF('ar', 'retry')).toBe('Réessayer');
    } finally {
      ar.retry = saved;
    }
    expect(lookupF('en', 'noSuchKey')).toBe('noSuchKey');
    expect(lookupF('fr', 'noLines', 'X')).toBe('Aucune ligne — Total X');
  });

  it.each([
    ['ar', 'en-US', 'ar'],
    ['', 'en-US', 'en'],
    ['', 'ar-MA', 'ar'],
    ['', 'de-DE', 'fr'],
    ['xx', undefined, 'fr'],
    ['', '', 'fr'],
  ])('chooseLang(stored %j, browser %j) is %j', (stored, browser, lang) => {
    expect(chooseLang(stored, browser)).toBe(lang);
  });
});

describe('vocabularies', () => {
  it.each([
    ['paid', 'stPaid', 'green'],
    ['pending', 'stPending', 'amber'],
    ['draft', 'stDraft', 'blue'],
    ['overdue', 'stOverdue', 'red'],
    ['accepted', 'stAccepted', 'green'],
    ['valid', 'stValid', 'green'],
    ['delivered', 'stDelivered', 'blue'],
    ['invoiced', 'stInvoiced', 'green'],
    ['rejected', null, 'gray'],
    ['en attente', null, 'gray'],
    ['toString', null, 'gray'],
  ])('statusInfo(%j)', (status, key, tone) => {
    expect(statusInfo(status)).toEqual({ key, text: status, tone });
  });

  it('a missing status shows nothing', () => {
    expect(statusInfo(null)).toBeNull();
    expect(statusInfo('')).toBeNull();
  });

  it.each([
    ['cash', 'pmCash'],
    ['CHECK', 'pmCheck'],
    ['cheque', 'pmCheck'],
    ['transfer', 'pmTransfer'],
    ['Virement', 'pmTransfer'],
    ['card', 'pmCard'],
    ['carte', 'pmCard'],
    ['mixte', 'pmMixed'],
    ['mixed', 'pmMixed'],
    ['espèce', null],
    ['virement bancaire', null],
    [null, null],
  ])('payMethodKey(%j)', (method, key) => {
    expect(payMethodKey(method)).toEqual({ key, text: method === null ? '' : method });
  });

  it('byPaymentDateDesc orders by date, then creation time, then id, all descending', () => {
    const rows: Row[] = [
      { id: 1, date: '2026-01-01', created_at: '2026-01-01T10:00:00Z' },
      { id: 2, date: '2026-02-01' },
      { id: 3, date: '2026-01-01', created_at: '2026-01-01T12:00:00Z' },
      { id: 5, date: '2026-01-01', created_at: '2026-01-01T10:00:00Z' },
      { date: '2026-01-01', created_at: '2026-01-01T10:00:00Z' },
      { id: 4 },
    ];
    expect([...rows].sort(byPaymentDateDesc).map((r) => r.id ?? 'none')).toEqual([2, 3, 5, 1, 'none', 4]);
  });

  it.each([
    [{ line_items: '[{"amount":1},{"amount":2}]' }, 2],
    [{ line_items: '{not json' }, 0],
    [{ line_items: '{"a":1}' }, 0],
    [{ line_items: '[1, null, {"amount":3}]' }, 1],
    [{}, 0],
    [null, 0],
  ])('parseLines(%j) gives %d lines', (row, n) => {
    expect(parseLines(row as Row | null)).toHaveLength(n);
  });

  it.each([
    [null, true],
    ['', true],
    ['  ', true],
    ['—', true],
    [iso(''), true],
    [iso(' — '), true],
    ['x', false],
    [0, false],
  ])('isBlank(%j) is %j', (v, blank) => {
    expect(isBlank(v)).toBe(blank);
  });
});

describe('client figures', () => {
  const none = { invoices: [], quotes: [], payments: [], cheques: [], chequePayments: [] };

  it('a client without a stored total counts its invoices and quotes', () => {
    const f = clientFigures(
      { total_amount: 0, paid_amount: 100 },
      { ...none, invoices: [{ total_amount: 300 }, { total_amount: 'x' }], quotes: [{ total_amount: 50 }] },
    );
    expect(f.total).toBe(350);
    expect(f.remaining).toBe(250);
    expect(f.settled).toBe(false);
  });

  it('pending cheques add what is left on them, whatever the letter case of their status', () => {
    const cheques = [
      { id: 7, amount: 300, status: 'En attente', date: '2026-02-01' },
      { id: 8, amount: 500, status: 'encaissé', date: '2026-03-01' },
    ];
    const chequePayments = [
      { cheque_id: '7', amount: 100 },
      { cheque_id: 8, amount: 500 },
    ];
    const f = clientFigures({ total_amount: 1000, paid_amount: 1000 }, { ...none, cheques, chequePayments });
    expect(f.pendingCheques).toBe(200);
    expect(f.remaining).toBe(200);
    expect(f.settled).toBe(false);
    const settled = clientFigures(
      { total_amount: 1000, paid_amount: 1000 },
      { ...none, cheques: cheques.map((c) => ({ ...c, status: 'encaissé' })), chequePayments },
    );
    expect(settled.settled).toBe(true);
    expect(settled.completion).toBe('2026-03-01');
  });

  it.each([
    ['the method row first', { methodRow: { method: 'virement' }, cheques: [{ id: 1 }] }, 'virement'],
    ['then chèque when there are cheques', { cheques: [{ id: 1 }] }, 'chèque'],
    ['then the client column', {}, 'cash'],
  ])('method: %s', (_name, rel, method) => {
    const f = clientFigures({ payment_method: 'cash' }, { ...none, ...rel });
    expect(f.method).toBe(method);
  });

  it.each([
    ['stored paid date wins', { paid_date: '2026-01-09' }, [{ date: '2026-02-01' }], '2026-01-09'],
    ['settled: last payment date', {}, [{ date: '2026-02-01' }, { date: '2026-03-05' }], '2026-03-05'],
    ['settled without any payment: a dash', {}, [], '—'],
  ])('completion date: %s', (_name, extra, payments, completion) => {
    const f = clientFigures({ total_amount: 100, paid_amount: 100, ...extra }, { ...none, payments });
    expect(f.settled).toBe(true);
    expect(f.completion).toBe(completion);
  });

  it('an unsettled client has no completion date; the last payment takes cheque dates or their encashment date', () => {
    const f = clientFigures(
      { total_amount: 100, paid_amount: 10 },
      {
        ...none,
        payments: [{ date: '2026-01-01' }],
        cheques: [{ id: 1, date: '', encaissement_date: '2026-04-01', status: 'encaissé' }],
      },
    );
    expect(f.completion).toBe('');
    expect(f.lastPayment).toBe('2026-04-01');
  });
});

describe('document totals', () => {
  const lines = [{ amount: 100 }, { amount: 50 }, { amount: 'x' }];

  it('percent discount, shop rate, stored total preferred', () => {
    const remise = { remise_type: 'percent', remise_value: 10, remise_amount: 15 };
    expect(docTotals({ total_amount: 999 }, lines, remise, 20)).toEqual({
      subtotal: 150,
      discount: 15,
      discountPercent: '10',
      net: 135,
      rate: 20,
      vat: 27,
      total: 999,
    });
    expect(docTotals({ total_amount: 0 }, lines, remise, 20).total).toBeCloseTo(162);
    expect(docTotals({}, lines, remise, 20).total).toBeCloseTo(162);
  });

  it('a fixed discount has no percent note; no discount row means none', () => {
    expect(
      docTotals({}, lines, { remise_type: 'fixed', remise_value: 5, remise_amount: 5 }, 0).discountPercent,
    ).toBeNull();
    const t = docTotals({}, lines, undefined, 0);
    expect([t.discount, t.net, t.total]).toEqual([0, 150, 150]);
  });
});
