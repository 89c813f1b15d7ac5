import { ChartBar } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/reports', screen: 'reports', load: () => import('./ReportsScreen') }],
  nav: [{ to: '/reports', key: 'nav.reports', icon: ChartBar, group: 'main', order: 6 }],
};
