import { describe, expect, it } from 'vitest';
import { comparePayments } from './payments';

describe('comparePayments', () => {
  it.each([
    ['the later date first', { id: 1, date: '2025-02-01' }, { id: 2, date: '2025-01-31' }, -1],
    [
      'same date: the later created_at first',
      { id: 9, date: '2025-02-01', created_at: '2025-02-01T10:00:00Z' },
      { id: 1, date: '2025-02-01', created_at: '2025-02-01T11:00:00Z' },
      1,
    ],
    [
      'same date and created_at: the higher id first',
      { id: 3, date: 'd', created_at: 'c' },
      { id: '10', date: 'd', created_at: 'c' },
      1,
    ],
    ['a missing date sorts after any date', { id: 1 }, { id: 2, date: '2025-01-01' }, 1],
    ['a missing id counts 0', { date: 'd' }, { id: 1, date: 'd' }, 1],
    ['equal in everything', { id: 1, date: 'd' }, { id: 1, date: 'd' }, 0],
    ['rows that are missing altogether', null, undefined, 0],
  ])('%s', (_name, a, b, sign) => {
    expect(Math.sign(comparePayments(a, b))).toBe(sign);
    expect(Math.sign(comparePayments(b, a))).toBe(-sign || 0);
  });

  it('sorts a list newest first', () => {
    const rows = [
      { id: 1, date: '2025-01-05', created_at: '2025-01-05T08:00:00Z' },
      { id: 2, date: '2025-01-06', created_at: '2025-01-06T08:00:00Z' },
      { id: 3, date: '2025-01-05', created_at: '2025-01-05T09:00:00Z' },
      { id: 4, date: '2025-01-05', created_at: '2025-01-05T09:00:00Z' },
    ];
    expect([...rows].sort(comparePayments).map((r) => r.id)).toEqual([2, 4, 3, 1]);
  });
});
