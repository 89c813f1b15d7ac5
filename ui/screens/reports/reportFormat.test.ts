import { describe, expect, it } from 'vitest';
import {
  abbreviateThousands,
  formatPercent,
  formatPlainAmount,
  formatSignedPercent,
  percentDelta,
  sparklinePoints,
} from './reportFormat';

const bare = (text: string) => text.replace(/[\u2066\u2069]/g, '');

describe('report figures', () => {
  it.each([
    [12.345, '12,3 %', '+12,3 %'],
    [-4.25, '4,3 %', '\u22124,3 %'],
    [0, '0,0 %', '0,0 %'],
    [-0.01, '0,0 %', '0,0 %'],
    [50, '50,0 %', '+50,0 %'],
    [NaN, '0,0 %', '0,0 %'],
  ])('%d percent is %s, signed %s', (x, plain, signed) => {
    expect(formatPercent(x)).toBe(`\u2066${plain}\u2069`);
    expect(formatSignedPercent(x)).toBe(`\u2066${signed}\u2069`);
  });

  it('a plain amount is the money text without its suffix, still isolated', () => {
    expect(formatPlainAmount(1234.5)).toBe('\u20661\u202f234,50\u2069');
    expect(bare(formatPlainAmount('n/a'))).toBe('0,00');
  });

  it.each([
    [2400, '2 k'],
    [1200, '1 k'],
    [1499, '1 k'],
    [2500, '3 k'],
    [1000, '1 k'],
    [999.6, '1000'],
    [999.4, '999'],
    [0, '0'],
  ])('%d abbreviates to %s', (x, text) => {
    expect(abbreviateThousands(x)).toBe(text);
  });

  it.each([
    [150, 100, 50],
    [50, 100, -50],
    [100, 0, undefined],
    [100, -20, undefined],
    [100, 0.001, undefined],
  ])('from %d against %d the delta is %s', (value, base, delta) => {
    expect(percentDelta(value, base)).toBe(delta);
  });

  it.each([
    [[], '0,26'],
    [[5], '0,4'],
    [[0, 0, 0], '0,26 40,26 80,26'],
    [[0, 10], '0,26 80,4'],
    [[10, 5, 0], '0,4 40,15 80,26'],
    [[-10, 10], '0,26 80,4'],
    [[1, 2, 3, 4, 5, 6, 7], '0,23 13,20 27,17 40,13 53,10 67,7 80,4'],
  ])('sparkline of %j', (values, points) => {
    expect(sparklinePoints(values)).toBe(points);
  });
});
