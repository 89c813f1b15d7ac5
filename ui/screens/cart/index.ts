import { Package, ShoppingCart } from 'lucide-react';
import type { Area } from '../../shell/frame/area';
import { CartProvider, useCartCount } from './cart';

// The counter sale: the catalogue, the cart and the checkout share the cart,
// so the three screens are one area.
export const area: Area = {
  routes: [
    { path: '/products', screen: 'catalogue', load: () => import('./Catalogue') },
    { path: '/cart', screen: 'cart', load: () => import('./CartScreen') },
    { path: '/checkout', screen: 'checkout', load: () => import('./Checkout') },
  ],
  nav: [
    { to: '/products', key: 'nav.products', icon: Package, group: 'cart', order: 0 },
    { to: '/cart', key: 'nav.cart', icon: ShoppingCart, group: 'cart', order: 1, useBadge: useCartCount },
  ],
  // The cart lives for the whole page, across screens and logins.
  provider: CartProvider,
};
