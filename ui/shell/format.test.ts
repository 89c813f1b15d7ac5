import { afterEach, describe, expect, it } from 'vitest';
import {
  foldAccents,
  formatDate,
  formatMoney,
  formatNumber,
  formatTime,
  ltrIsolate,
  parseDecimal,
  roundCents,
  searchItems,
  stockLevel,
  validateItemForm,
} from './format';

const NNBSP = '\u202f';
const iso = (text: string) => `\u2066${text}\u2069`;

describe('roundCents', () => {
  it.each([
    [1.005, 1.01],
    [0.125, 0.13],
    [-1.005, -1],
    [2.675, 2.68],
    [4.015, 4.02],
    [40.15 * 0.1, 4.02],
    [1.234, 1.23],
    [1.236, 1.24],
    [-1.236, -1.24],
    [-2.5, -2.5],
    [-0.004, 0],
    [-0.005, 0],
    [-0.0051, -0.01],
    [0, 0],
    [100, 100],
    [0.1 + 0.2, 0.3],
    [1234567.895, 1234567.9],
  ])('roundCents(%s) = %s', (value, expected) => {
    expect(roundCents(value)).toBe(expected);
  });

  it('never gives a negative zero', () => {
    expect(Object.is(roundCents(-0.001), 0)).toBe(true);
    expect(Object.is(roundCents(-0), 0)).toBe(true);
  });

  it('rounds every exact half cent of a 10 % VAT up, whatever its binary form', () => {
    // Amounts from 0.05 to 2000.00 Dhs whose tenth ends in exactly half a cent.
    const wrong: string[] = [];
    for (let cents = 5; cents <= 200000; cents += 10) {
      const amount = cents / 100;
      const expected = (cents + 5) / 1000; // tenth of the amount, rounded half up to cents
      for (const vat of [amount * 0.1, (amount * 10) / 100, amount / 10]) {
        if (roundCents(vat) !== expected) wrong.push(`${amount} → ${vat} → ${roundCents(vat)}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  it('keeps the result on the nearest double of the decimal cents', () => {
    for (let cents = -1000; cents <= 1000; cents++) {
      expect(roundCents(cents / 100)).toBe(cents === 0 ? 0 : cents / 100);
    }
  });

  it('leaves non-finite and huge values alone', () => {
    expect(roundCents(Number.POSITIVE_INFINITY)).toBe(Number.POSITIVE_INFINITY);
    expect(Number.isNaN(roundCents(Number.NaN))).toBe(true);
    expect(roundCents(1e16)).toBe(1e16);
  });
});

describe('formatMoney and formatNumber', () => {
  it.each([
    [1234.5, `1${NNBSP}234,50 Dhs`],
    [0, '0,00 Dhs'],
    ['abc', '0,00 Dhs'],
    [null, '0,00 Dhs'],
    [undefined, '0,00 Dhs'],
    ['12.5', '12,50 Dhs'],
    [1.005, '1,01 Dhs'],
    [40.15 * 0.1, '4,02 Dhs'],
    [-0, '0,00 Dhs'],
    [-0.001, '0,00 Dhs'],
    [-0.004, '0,00 Dhs'],
    [-1234.5, `-1${NNBSP}234,50 Dhs`],
    [1234567.891, `1${NNBSP}234${NNBSP}567,89 Dhs`],
    [Infinity, '∞ Dhs'],
    [-Infinity, '-∞ Dhs'],
    ['Infinity', '∞ Dhs'],
  ])('formatMoney(%s)', (value, text) => {
    expect(formatMoney(value)).toBe(iso(text));
  });

  it.each([
    [1234.5678, `1${NNBSP}234,568`],
    [2, '2'],
    ['x', '0'],
    [-0, '0'],
    [-0.0001, '0'],
    [-3.5, '-3,5'],
    [Infinity, '∞'],
    [-Infinity, '-∞'],
  ])('formatNumber(%s)', (value, text) => {
    expect(formatNumber(value)).toBe(iso(text));
  });

  it('isolates left to right', () => {
    expect(ltrIsolate('12')).toBe('\u206612\u2069');
  });
});

describe('dates under a pinned time zone', () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });

  it('runs in the pinned zone', () => {
    expect(new Date('2025-01-05T00:00:00Z').getTimezoneOffset()).toBe(-540);
  });

  it.each(['Asia/Tokyo', 'America/New_York', 'Africa/Casablanca', 'UTC', 'Pacific/Kiritimati', 'Pacific/Pago_Pago'])(
    'in %s a calendar date is that day, a timestamp its local day',
    (tz) => {
      process.env.TZ = tz;
      expect(formatDate('2025-01-05')).toBe(iso('05 janv. 2025'));
      expect(formatDate('0025-01-05')).toBe(iso('05 janv. 25'));
      const offsetHours = -new Date('2025-01-05T23:30:00.000Z').getTimezoneOffset() / 60;
      const localDay = offsetHours >= 0.5 ? '06' : '05';
      expect(formatDate('2025-01-05T23:30:00.000Z')).toBe(iso(`${localDay} janv. 2025`));
    },
  );

  it('the time is local hours and minutes', () => {
    process.env.TZ = 'Asia/Tokyo';
    expect(formatTime('2025-01-05T00:05:00.000Z')).toBe('09:05');
    process.env.TZ = 'America/New_York';
    expect(formatTime('2025-01-05T00:05:00.000Z')).toBe('19:05');
  });

  it.each([
    ['', ''],
    [null, ''],
    [undefined, ''],
    ['n/a', 'n/a'],
    ['2025-13-45', '2025-13-45'],
    ['2025-02-30', '2025-02-30'],
  ])('formatDate(%s) = %s, not isolated', (value, text) => {
    expect(formatDate(value)).toBe(text);
  });

  it.each([[''], [null], ['n/a'], ['2025-99-99T00:00:00Z']])('formatTime(%s) is empty', (value) => {
    expect(formatTime(value)).toBe('');
  });
});

describe('input helpers', () => {
  it('folds accents and case', () => {
    expect(foldAccents('Éléphant CAFÉ')).toBe('elephant cafe');
  });

  it('searches name and SKU without accents, highest id first, without trimming', () => {
    const items = [
      { id: 2, name: 'Café noir', sku: 'C-1' },
      { id: 10, name: 'Thé vert', sku: 'T 2' },
      { id: '3', name: 'Sucre', sku: null },
    ];
    expect(searchItems(items, 'CAFE').map((i) => i.id)).toEqual([2]);
    expect(searchItems(items, '').map((i) => i.id)).toEqual([10, '3', 2]);
    expect(searchItems(items, undefined).map((i) => i.id)).toEqual([10, '3', 2]);
    expect(searchItems(items, ' ').map((i) => i.id)).toEqual([10, 2]);
    expect(searchItems(null, 'x')).toEqual([]);
  });

  it.each([
    [0, 0, { low: true, out: true }],
    [5, 5, { low: true, out: false }],
    [6, 5, { low: false, out: false }],
    [-2, 'x', { low: true, out: true }],
  ])('stockLevel(%s, %s)', (q, r, level) => {
    expect(stockLevel(q, r)).toEqual(level);
  });

  it.each([
    ['12', 12],
    ['-3', -3],
    ['+4', 4],
    ['.5', 0.5],
    ['007', 7],
    [' 2.5 ', 2.5],
    ['1,5', undefined],
    ['1e3', undefined],
    ['1.', undefined],
    ['12 000', undefined],
    ['', undefined],
    [null, undefined],
    ['9'.repeat(400), undefined],
  ])('parseDecimal(%s) = %s', (text, value) => {
    expect(parseDecimal(text)).toBe(value);
  });

  it('validates the product form field by field', () => {
    const ok = { quantity: '0', reorder: '1000000000', price: '100000000' };
    expect(validateItemForm(ok)).toEqual({});
    expect(validateItemForm({ ...ok, purchase_price: '' })).toEqual({});
    expect(validateItemForm({ ...ok, quantity: '1,5' })).toEqual({ quantity: 'Quantité invalide (entrez un nombre).' });
    expect(validateItemForm({ ...ok, quantity: '1000000001' })).toEqual({ quantity: 'Quantité entre 0 et 1000000000.' });
    expect(validateItemForm({ quantity: '', reorder: '-1', price: 'x', purchase_price: '100000001' })).toEqual({
      quantity: 'Quantité invalide (entrez un nombre).',
      reorder: 'Seuil entre 0 et 1000000000.',
      price: 'Prix invalide (entrez un nombre).',
      purchase_price: "Prix d'achat entre 0 et 100000000.",
    });
    expect(validateItemForm({ ...ok, purchase_price: 'abc' })).toEqual({
      purchase_price: "Prix d'achat invalide (entrez un nombre).",
    });
  });
});
