import { ShoppingCart } from 'lucide-react';
import type { Area } from '../../shell/frame/area';
import { CartProvider, useCartCount } from './cart';

export const area: Area = {
  routes: [
    { path: '/cart', screen: 'cart' },
    { path: '/checkout', screen: 'checkout' },
  ],
  nav: [{ to: '/cart', key: 'nav.cart', icon: ShoppingCart, group: 'cart', order: 1, useBadge: useCartCount }],
  // The cart lives for the whole page, across screens and logins.
  provider: CartProvider,
};
