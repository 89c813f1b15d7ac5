import { describe, expect, it } from 'vitest';
import { availableQuantity, linesInStock, stockLevel } from './stock';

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

const items = [
  { id: 1, quantity: 5 },
  { id: 2, quantity: 0 },
  { id: '3', quantity: 'x' },
  { id: 4, quantity: 2.5 },
];

describe('availableQuantity', () => {
  it.each([
    [{ article_id: 1, quantity: 9 }, 5],
    [{ article_id: '1' }, 5],
    [{ article_id: 3 }, 0], // a stored quantity that is no number
    [{ article_id: 4 }, 2.5],
    [{ article_id: 99 }, 0], // a product deleted since
    [{ article_id: 0 }, 0],
    [{ article_id: -1 }, 0],
    [{ article_id: null }, 0],
    [{}, 0],
    [null, 0],
  ])('%j has %s', (line, available) => {
    expect(availableQuantity(line, items)).toBe(available);
  });

  it('finds nothing in a missing list', () => {
    expect(availableQuantity({ article_id: 1 }, null)).toBe(0);
  });
});

describe('linesInStock', () => {
  it.each([
    [
      'every line within its stock',
      [
        { article_id: 1, quantity: 5 },
        { article_id: 4, quantity: 2.5 },
      ],
      true,
    ],
    [
      'one line above',
      [
        { article_id: 1, quantity: 5 },
        { article_id: 4, quantity: 3 },
      ],
      false,
    ],
    [
      'two lines of one product, each within, are not added',
      [
        { article_id: 1, quantity: 3 },
        { article_id: 1, quantity: 4 },
      ],
      true,
    ],
    ['a line without a product and a positive quantity', [{ article_id: 0, quantity: 1 }], false],
    ['a deleted product', [{ article_id: 99, quantity: 1 }], false],
    ['a quantity that is no number counts 0', [{ article_id: 2, quantity: 'abc' }], true],
    ['no lines', [], true],
    ['a missing list', null, true],
  ])('%s', (_name, lines, ok) => {
    expect(linesInStock(lines, items)).toBe(ok);
  });
});
