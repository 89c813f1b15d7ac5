import { afterEach, describe, expect, it } from 'vitest';
import { formatDate, formatMoney, formatNumber, formatTime, ltrIsolate } from './format';

const NNBSP = '\u202f';
const iso = (text: string) => `\u2066${text}\u2069`;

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
