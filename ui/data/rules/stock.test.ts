import { describe, expect, it } from 'vitest';
import { stockLevel } from './stock';

describe('stock', () => {
  it.each([
    [0, 0, { low: true, out: true }],
    [5, 5, { low: true, out: false }],
    [6, 5, { low: false, out: false }],
    [-2, 'x', { low: true, out: true }],
  ])('stockLevel(%s, %s)', (q, r, level) => {
    expect(stockLevel(q, r)).toEqual(level);
  });
});
