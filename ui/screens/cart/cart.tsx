import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import {
  addToCart,
  cartCount,
  cartTotal,
  removeFromCart,
  setCartQuantity,
  type CartLine,
  type CartProduct,
} from '../../data/rules/cart';

// The cart, in memory for the life of the page: it survives a logout and a
// new login in the same window and is gone when the window closes. Every
// operation computes the next lines from the current ones, so quick clicks
// all count.

export interface CartValue {
  lines: readonly CartLine[];
  /** `n` more of the product (1 by default); a product already in the cart keeps its name and price. */
  add: (product: CartProduct, n?: number) => void;
  remove: (id: number) => void;
  /** Sets the line's quantity to max(1, n). */
  setQty: (id: number, n: number) => void;
  clear: () => void;
  /** The units in the cart. */
  count: number;
  /** Σ price × quantity, not rounded. */
  total: number;
}

export const CartContext = createContext<CartValue | null>(null);

export function CartProvider({ children }: { children?: ReactNode }) {
  const [lines, setLines] = useState<readonly CartLine[]>([]);
  const add = useCallback((product: CartProduct, n = 1) => setLines((all) => addToCart(all, product, n)), []);
  const remove = useCallback((id: number) => setLines((all) => removeFromCart(all, id)), []);
  const setQty = useCallback((id: number, n: number) => setLines((all) => setCartQuantity(all, id, n)), []);
  const clear = useCallback(() => setLines([]), []);
  const value = useMemo<CartValue>(
    () => ({ lines, add, remove, setQty, clear, count: cartCount(lines), total: cartTotal(lines) }),
    [lines, add, remove, setQty, clear],
  );
  return <CartContext.Provider value={value}>{children}</CartContext.Provider>;
}

export function useCart(): CartValue {
  const value = useContext(CartContext);
  if (!value) throw new Error('useCart doit être utilisé dans un CartProvider');
  return value;
}

/** The number of units in the cart, for the sidebar's badge. */
export function useCartCount(): number {
  return useCart().count;
}
