import { Users } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [
    { path: '/clients', screen: 'clients' },
    { path: '/clients/:id', screen: 'client-detail' },
    { path: '/clients/:id/payments', screen: 'client-payments' },
  ],
  nav: [{ to: '/clients', key: 'nav.clients', icon: Users, group: 'main', order: 2 }],
};
