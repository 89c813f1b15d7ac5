import { describe, expect, it } from 'vitest';
import type { CartLine } from './cart';
import { checkoutLines, checkoutTotal, isCalendarDate, stockShortfalls } from './checkout';

const line = (id: number, unit_price: number | null, quantity = 1, name = `P${id}`): CartLine => ({
  id,
  name,
  unit_price,
  quantity,
});

describe('checkout lines and total', () => {
  it.each([
    ['1 × 1.005 rounds the checkout way, to 1.00', [line(1, 1.005)], [1], 1],
    [
      'two lines of 0.004: amounts 0 and 0, total rounded once from the sum',
      [line(1, 0.004), line(2, 0.004)],
      [0, 0],
      0.01,
    ],
    ['3 × 0.1', [line(1, 0.1, 3)], [0.3], 0.3],
    ['a missing price counts 0', [line(1, null, 2), line(2, 2.5, 2)], [0, 5], 5],
    ['a fractional quantity', [line(1, 10, 2.5)], [25], 25],
  ])('%s', (_, cart, amounts, total) => {
    expect(checkoutLines(cart, []).map((l) => l.amount)).toEqual(amounts);
    expect(checkoutTotal(cart)).toBe(total);
  });

  it('writes the keys in stored order, with the purchase price read now (0 when missing)', () => {
    const products = [
      { id: 1, quantity: 5, purchase_price: 8 },
      { id: '2', quantity: 5, purchase_price: null },
      { id: 3, quantity: 5 },
    ];
    const lines = checkoutLines([line(1, 12.5, 2, 'Café'), line(2, 3), line(3, 1), line(4, 1)], products);
    expect(JSON.stringify(lines[0])).toBe(
      '{"description":"Café","quantity":2,"unit_price":12.5,"amount":25,"article_id":1,"article_name":"Café","article_purchase_price":8}',
    );
    // No price, no purchase price column, a product deleted since.
    expect(lines.slice(1).map((l) => l.article_purchase_price)).toEqual([0, 0, 0]);
  });
});

describe('stock shortfalls', () => {
  const products = [
    { id: 1, quantity: 2 },
    { id: 2, quantity: 10 },
    { id: 3, quantity: 2.5 },
  ];

  it.each([
    ['one short line, as the note shows it', [line(1, 10, 5, 'Café')], [{ name: 'Café', requested: 5, available: 2 }]],
    [
      'two lines, one short',
      [line(2, 1, 3, 'Thé'), line(3, 1, 4, 'Sucre')],
      [{ name: 'Sucre', requested: 4, available: 2.5 }],
    ],
    ['a product deleted since has 0', [line(9, 1, 1, 'Ancien')], [{ name: 'Ancien', requested: 1, available: 0 }]],
    ['all within the stock', [line(1, 1, 2), line(3, 1, 2.5)], []],
  ])('%s', (_, cart, expected) => {
    expect(stockShortfalls(cart, products)).toEqual(expected);
  });
});

describe('isCalendarDate', () => {
  it.each([
    ['2026-12-17', true],
    ['2024-02-29', true],
    ['2025-02-29', false],
    ['2026-13-01', false],
    ['17/12/2026', false],
    ['2026-1-5', false],
    ['', false],
    ['2026-12-17T00:00', false],
  ])('%j → %s', (text, ok) => {
    expect(isCalendarDate(text)).toBe(ok);
  });
});
