import { ClipboardList } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [
    { path: '/devis', screen: 'quotes', load: () => import('./QuoteList') },
    { path: '/devis/new', screen: 'quote-editor', load: () => import('./QuoteEditor') },
    { path: '/devis/:id', screen: 'quote-sheet', load: () => import('./QuoteView') },
  ],
  nav: [{ to: '/devis', key: 'nav.quotes', icon: ClipboardList, group: 'invoice', order: 3 }],
};
