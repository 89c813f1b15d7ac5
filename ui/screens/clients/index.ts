import { Users } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [
    { path: '/clients', screen: 'clients', load: () => import('./ClientsScreen') },
    { path: '/clients/:id', screen: 'client-detail', load: () => import('./ClientDetail') },
    { path: '/clients/:id/payments', screen: 'client-payments', load: () => import('./ClientPayments') },
  ],
  nav: [{ to: '/clients', key: 'nav.clients', icon: Users, group: 'main', order: 2 }],
};
