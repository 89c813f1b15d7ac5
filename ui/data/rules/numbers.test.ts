import { describe, expect, it } from 'vitest';
import { parseDecimal, sameId, toNumber } from './numbers';

describe('numbers', () => {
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

  it.each([
    [12, 12],
    ['12.5', 12.5],
    ['abc', 0],
    [null, 0],
    [undefined, 0],
  ])('toNumber(%s) = %s', (value, n) => {
    expect(toNumber(value)).toBe(n);
  });
});

describe('ids', () => {
  it.each([
    [3, 3, true],
    ['3', 3, true],
    [3, '3.0', true],
    [3, 4, false],
    [null, null, false],
    [undefined, undefined, false],
    ['', '', false],
    [null, 0, false],
    ['abc', 'abc', false],
    [0, '', false],
  ])('sameId(%j, %j) is %s', (a, b, same) => {
    expect(sameId(a, b)).toBe(same);
  });
});
