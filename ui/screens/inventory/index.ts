import { Boxes } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/inventory', screen: 'inventory', load: () => import('./InventoryScreen') }],
  nav: [{ to: '/inventory', key: 'nav.inventory', icon: Boxes, group: 'main', order: 1 }],
};
