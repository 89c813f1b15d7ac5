import { describe, expect, it } from 'vitest';
import { compareCents, fromCents, roundCents, roundCheckoutCents, sameCents, sumCents, toCents } from './money';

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

describe('cents', () => {
  it('whole cents and any other amount give what the decimal reading gives', () => {
    const slow = (v: number) => Math.round(roundCents(v) * 100);
    const values = [-0, 0.285, 1.005, 4.015, 40.15 * 0.1, 0.1 + 0.2, 1e13 + 0.01, 123456789012.34, -7.775];
    for (let cents = -200000; cents <= 200000; cents += 7) values.push(cents / 100, (cents / 1000) * 3);
    const wrong = values.filter((v) => !Object.is(toCents(v), slow(v) === 0 ? 0 : slow(v)));
    expect(wrong).toEqual([]);
  });

  it.each([
    [12.345, 1235],
    [0.1 + 0.2, 30],
    [-1.005, -100],
    [-0.004, 0],
    [1234567.895, 123456790],
  ])('toCents(%s) = %s', (value, cents) => {
    expect(toCents(value)).toBe(cents);
  });

  it.each([
    [0.1 + 0.2, 0.3, true],
    [40.15 * 0.1, 4.02, true],
    [10, 9.995, true],
    [10, 9.994, false],
    [-0.001, 0, true],
  ])('sameCents(%s, %s) is %s', (a, b, same) => {
    expect(sameCents(a, b)).toBe(same);
  });
});

describe('sums and comparisons in cents', () => {
  it.each([
    [[10.1, 20.2, 30.3], 6060],
    [[0.1, 0.2], 30],
    [['12.5', null, undefined, 'abc', 1], 1350],
    [[], 0],
  ])('sumCents(%j) = %s', (values, cents) => {
    expect(sumCents(values)).toBe(cents);
  });

  it('a cheque of 60.60 paid 10.10 + 20.20 + 30.30 is covered exactly', () => {
    expect(60.6 - (10.1 + 20.2 + 30.3)).not.toBe(0); // what plain arithmetic gives
    expect(fromCents(6060 - sumCents([10.1, 20.2, 30.3]))).toBe(0);
    expect(compareCents(10.1 + 20.2 + 30.3, 60.6)).toBe(0);
  });

  it.each([
    [0.1 + 0.2, 0.3, 0],
    [10, 10.01, -1],
    [10.02, '10.01', 1],
    ['x', 0, 0],
  ])('compareCents(%s, %s) = %s', (a, b, sign) => {
    expect(compareCents(a, b)).toBe(sign);
  });

  it('gives back amounts from cents without a negative zero', () => {
    expect(fromCents(6060)).toBe(60.6);
    expect(fromCents(7)).toBe(0.07);
    expect(Object.is(fromCents(-0), 0)).toBe(true);
  });
});

describe("the checkout's rounding", () => {
  it.each([
    [1 * 1.005, 1], // 1.00499… in binary: no decimal correction here
    [0.004 + 0.004, 0.01],
    [0.004, 0],
    [2.5, 2.5],
    [19.999, 20],
    [0.125, 0.13],
  ])('roundCheckoutCents(%s) = %s', (value, expected) => {
    expect(roundCheckoutCents(value)).toBe(expected);
  });

  it('differs from roundCents where the binary form falls short of the half', () => {
    expect(roundCents(1.005)).toBe(1.01);
    expect(roundCheckoutCents(1.005)).toBe(1);
  });
});
