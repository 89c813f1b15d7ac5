import { Receipt } from 'lucide-react';
import type { Area } from '../../shell/frame/area';
import { ChequeDueNotifier } from './chequeDueNotifier';

export const area: Area = {
  routes: [{ path: '/cheques', screen: 'cheques', load: () => import('./ChequesScreen') }],
  nav: [{ to: '/cheques', key: 'nav.cheques', icon: Receipt, group: 'main', order: 3 }],
  whileLoggedIn: [ChequeDueNotifier],
};
