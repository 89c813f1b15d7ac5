import { Package } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/products', screen: 'catalogue' }],
  nav: [{ to: '/products', key: 'nav.products', icon: Package, group: 'cart', order: 0 }],
};
