import { describe, expect, it } from 'vitest';
import { addToCart, cartCount, cartQuantity, cartTotal, removeFromCart, setCartQuantity, type CartLine } from './cart';

const cafe = { id: 1, name: 'Café', unit_price: 12.5 };
const the = { id: 2, name: 'Thé', unit_price: 8 };

describe('cart', () => {
  it('adding one product three times gives one line of 3; two products once each count 2', () => {
    let lines: CartLine[] = [];
    for (let i = 0; i < 3; i++) lines = addToCart(lines, cafe);
    expect(lines).toEqual([{ ...cafe, quantity: 3 }]);
    expect(cartCount(lines)).toBe(3);
    expect(cartCount(addToCart(addToCart([], cafe), the))).toBe(2);
  });

  it('keeps the name and price of the first add, and the order of first adds', () => {
    let lines = addToCart([], cafe);
    lines = addToCart(lines, the, 2);
    lines = addToCart(lines, { id: 1, name: 'Café renamed', unit_price: 99 });
    expect(lines).toEqual([
      { id: 1, name: 'Café', unit_price: 12.5, quantity: 2 },
      { id: 2, name: 'Thé', unit_price: 8, quantity: 2 },
    ]);
  });

  it('matches lines by strict id: "1" is another line than 1', () => {
    const lines = addToCart(addToCart([], cafe), { ...cafe, id: '1' as unknown as number });
    expect(lines).toHaveLength(2);
  });

  it.each([
    ['an empty field', Number(''), 1],
    ['0', 0, 1],
    ['−2', -2, 1],
    ['2.5', 2.5, 2.5],
    ['no number', NaN, 1],
    ['7', 7, 7],
  ])('setting the quantity to %s gives %s', (_, n, expected) => {
    expect(cartQuantity(n)).toBe(expected);
    expect(setCartQuantity(addToCart([], cafe), 1, n)[0].quantity).toBe(expected);
  });

  it('the minus at 1 leaves 1; only remove drops the line', () => {
    const lines = addToCart(addToCart([], cafe), the);
    expect(setCartQuantity(lines, 1, lines[0].quantity - 1)[0].quantity).toBe(1);
    expect(removeFromCart(lines, 1)).toEqual([{ ...the, quantity: 1 }]);
  });

  it('totals the plain floating-point sum; a price that is no number counts 0', () => {
    const tenth = (id: number) => ({ id, name: `P${id}`, unit_price: 0.1 });
    const lines = [1, 2, 3].reduce<CartLine[]>((all, id) => addToCart(all, tenth(id)), []);
    expect(cartTotal(lines)).toBe(0.1 + 0.1 + 0.1);
    expect(cartTotal(lines)).not.toBe(0.3);
    expect(cartTotal(addToCart(addToCart([], { id: 9, name: 'X', unit_price: null }, 2), cafe))).toBe(12.5);
  });
});
