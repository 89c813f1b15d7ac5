import { Settings } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/invoice-settings', screen: 'business-info', load: () => import('./BusinessInfo') }],
  nav: [{ to: '/invoice-settings', key: 'nav.business_info', icon: Settings, group: 'invoice', order: 4 }],
};
