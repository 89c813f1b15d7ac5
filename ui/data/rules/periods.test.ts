import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dayKey, lastDays, lastMonths, lastYears, monthKey, periodKeys } from './periods';

const zone = process.env.TZ;
afterAll(() => {
  process.env.TZ = zone;
});

describe.each(['Africa/Casablanca', 'Europe/Paris'])('period keys in %s', (tz) => {
  beforeAll(() => {
    process.env.TZ = tz;
  });

  it.each([
    // [local moment, today, yesterday, month, previous month, year, previous year]
    [[2025, 0, 1, 0, 5], '2025-01-01', '2024-12-31', '2025-01', '2024-12', '2025', '2024'],
    [[2025, 2, 31, 12, 0], '2025-03-31', '2025-03-30', '2025-03', '2025-02', '2025', '2024'],
    [[2025, 4, 1, 23, 59], '2025-05-01', '2025-04-30', '2025-05', '2025-04', '2025', '2024'],
    [[2024, 2, 1, 8, 0], '2024-03-01', '2024-02-29', '2024-03', '2024-02', '2024', '2023'],
    // The day after Paris moves its clocks forward (30 March 2025): 00:30 is
    // only 23.5 hours after the previous midnight.
    [[2025, 2, 31, 0, 30], '2025-03-31', '2025-03-30', '2025-03', '2025-02', '2025', '2024'],
    // The day after they go back (26 October 2025), just after midnight.
    [[2025, 9, 27, 0, 10], '2025-10-27', '2025-10-26', '2025-10', '2025-09', '2025', '2024'],
  ] as const)('at %j', ([y, m, d, h, min], today, yesterday, month, previousMonth, year, previousYear) => {
    const now = new Date(y, m, d, h, min);
    expect(periodKeys(now)).toEqual({ today, yesterday, month, previousMonth, year, previousYear });
  });

  it('the six months ending on 31 March include February', () => {
    expect(lastMonths(new Date(2025, 2, 31, 10), 6)).toEqual([
      '2024-10',
      '2024-11',
      '2024-12',
      '2025-01',
      '2025-02',
      '2025-03',
    ]);
  });

  it('seven days, twelve months and five years end with the current one', () => {
    const now = new Date(2025, 0, 2, 0, 30);
    expect(lastDays(now, 7)).toEqual([
      '2024-12-27',
      '2024-12-28',
      '2024-12-29',
      '2024-12-30',
      '2024-12-31',
      '2025-01-01',
      '2025-01-02',
    ]);
    expect(lastMonths(now, 12)[0]).toBe('2024-02');
    expect(lastMonths(now, 12)[11]).toBe('2025-01');
    expect(lastYears(now, 5)).toEqual(['2021', '2022', '2023', '2024', '2025']);
  });

  it('month keys run past either end of the year', () => {
    expect([monthKey(2025, -1), monthKey(2025, 12), monthKey(2025, -13)]).toEqual(['2024-12', '2026-01', '2023-12']);
    expect(dayKey(new Date(2025, 1, 28, 12), 1)).toBe('2025-03-01');
  });
});
