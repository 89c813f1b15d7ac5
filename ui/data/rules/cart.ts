import { toNumber } from './numbers';

// The counter's cart: one line per product, in the order products were first
// added, each keeping the name and price it was added with. Plain functions
// from the current lines to the next ones, so that every change is computed
// from the lines as they are at that moment.

export interface CartLine {
  /** The product's id, compared strictly, as loaded. */
  id: number;
  /** The product's name when it was first added. */
  name: string;
  /** The product's sale price when it was first added (as stored: it may be missing). */
  unit_price: number | null;
  /** At least 1 once set through the cart screen; fractions are kept. */
  quantity: number;
}

/** What the cart takes from a product. */
export interface CartProduct {
  id: number;
  name: string;
  unit_price: number | null;
}

/** The lines with `n` more of the product: its line grows, name and price unchanged, or a new line ends the cart. */
export function addToCart(lines: readonly CartLine[], product: CartProduct, n = 1): CartLine[] {
  if (lines.some((l) => l.id === product.id)) {
    return lines.map((l) => (l.id === product.id ? { ...l, quantity: l.quantity + n } : l));
  }
  return [...lines, { id: product.id, name: product.name, unit_price: product.unit_price, quantity: n }];
}

/** A quantity set through the cart screen: at least 1; what is no number (an empty field) gives 1. */
export function cartQuantity(n: number): number {
  return Number.isFinite(n) ? Math.max(1, n) : 1;
}

/** The lines with that product's quantity set to `cartQuantity(n)`. */
export function setCartQuantity(lines: readonly CartLine[], id: number, n: number): CartLine[] {
  const quantity = cartQuantity(n);
  return lines.map((l) => (l.id === id ? { ...l, quantity } : l));
}

/** The lines without that product. */
export function removeFromCart(lines: readonly CartLine[], id: number): CartLine[] {
  return lines.filter((l) => l.id !== id);
}

/** The units in the cart (not the lines): the navigation's badge. */
export function cartCount(lines: readonly Pick<CartLine, 'quantity'>[]): number {
  return lines.reduce((sum, l) => sum + l.quantity, 0);
}

/** Σ price × quantity, a price that is no number counting 0; not rounded (the checkout rounds once). */
export function cartTotal(lines: readonly Pick<CartLine, 'unit_price' | 'quantity'>[]): number {
  return lines.reduce((sum, l) => sum + toNumber(l.unit_price) * l.quantity, 0);
}
