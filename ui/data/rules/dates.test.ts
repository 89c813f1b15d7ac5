import { describe, expect, it } from 'vitest';
import { parseStoredDate } from './dates';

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
