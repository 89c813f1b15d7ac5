import { LayoutDashboard } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/', screen: 'dashboard' }],
  nav: [{ to: '/', key: 'nav.dashboard', icon: LayoutDashboard, group: 'main', order: 0, end: true }],
};
