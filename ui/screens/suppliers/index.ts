import { Truck } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/suppliers', screen: 'suppliers', load: () => import('./SuppliersScreen') }],
  nav: [{ to: '/suppliers', key: 'nav.suppliers', icon: Truck, group: 'main', order: 4 }],
};
