import { ClipboardList } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [
    { path: '/devis', screen: 'quotes' },
    { path: '/devis/new', screen: 'quote-editor' },
    { path: '/devis/:id', screen: 'quote-sheet' },
  ],
  nav: [{ to: '/devis', key: 'nav.quotes', icon: ClipboardList, group: 'invoice', order: 3 }],
};
