import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { parseStoredDate, todayLocal, todayUtc } from './dates';

const day = (d: Date) => (Number.isNaN(d.getTime()) ? 'invalid' : [d.getFullYear(), d.getMonth() + 1, d.getDate()]);

describe('stored dates', () => {
  it.each([
    ['2025-01-05', [2025, 1, 5]],
    ['0025-01-05', [25, 1, 5]],
    ['2024-02-29', [2024, 2, 29]],
    ['2025-02-29', 'invalid'],
    ['2025-13-01', 'invalid'],
    ['2025-01-05T23:30:00.000+09:00', [2025, 1, 5]],
    ['n/a', 'invalid'],
  ])('%s is the local day %j', (text, expected) => {
    expect(day(parseStoredDate(text))).toEqual(expected);
  });
});

describe('today', () => {
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Africa/Casablanca';
  });
  afterAll(() => {
    process.env.TZ = zone;
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    // 23:30 UTC is 00:30 the next day in Casablanca (UTC+1 outside Ramadan).
    ['2025-06-10T23:30:00Z', '2025-06-11', '2025-06-10'],
    // During Ramadan 2025 Casablanca is on UTC: the two days agree.
    ['2025-03-10T23:30:00Z', '2025-03-10', '2025-03-10'],
    ['2025-01-01T00:10:00Z', '2025-01-01', '2025-01-01'],
    ['2024-12-31T23:10:00Z', '2025-01-01', '2024-12-31'],
  ])('at %s the local day is %s and the UTC day %s', (moment, local, utc) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(moment));
    expect(todayLocal()).toBe(local);
    expect(todayUtc()).toBe(utc);
    expect(todayLocal(new Date(moment))).toBe(local);
    expect(todayUtc(new Date(moment))).toBe(utc);
  });

  it('writes a four-digit year', () => {
    const early = new Date(2000, 0, 1);
    early.setFullYear(25, 0, 5);
    expect(todayLocal(early)).toBe('0025-01-05');
  });
});
