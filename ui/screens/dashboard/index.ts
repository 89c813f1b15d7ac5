import { Bell, LayoutDashboard } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

// The dashboard and the stock alerts: two screens that only read the stock
// and share its figures.
export const area: Area = {
  routes: [
    { path: '/', screen: 'dashboard', load: () => import('./DashboardScreen') },
    { path: '/alerts', screen: 'alerts', load: () => import('./StockAlertsScreen') },
  ],
  nav: [
    { to: '/', key: 'nav.dashboard', icon: LayoutDashboard, group: 'main', order: 0, end: true },
    { to: '/alerts', key: 'nav.alerts', icon: Bell, group: 'main', order: 5 },
  ],
};
