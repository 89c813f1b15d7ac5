import { createContext, useContext, type ReactNode } from 'react';

// The cart, in memory for the life of the page. The lines and their
// operations arrive with the catalogue; for now the cart is empty and only
// its count (the sum of the lines' quantities) is read, by the navigation.

export interface CartValue {
  count: number;
}

const EMPTY_CART: CartValue = { count: 0 };

export const CartContext = createContext<CartValue | null>(null);

export function CartProvider({ children }: { children?: ReactNode }) {
  return <CartContext.Provider value={EMPTY_CART}>{children}</CartContext.Provider>;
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
