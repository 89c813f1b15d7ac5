import { Bell } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/alerts', screen: 'alerts' }],
  nav: [{ to: '/alerts', key: 'nav.alerts', icon: Bell, group: 'main', order: 5 }],
};
