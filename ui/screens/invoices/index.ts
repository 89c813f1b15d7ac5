import { FileText } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [
    { path: '/invoices', screen: 'invoices', load: () => import('./InvoiceList') },
    { path: '/invoices/new', screen: 'invoice-editor', load: () => import('./InvoiceEditor') },
    { path: '/nouvelle-facture', screen: 'invoice-editor', load: () => import('./InvoiceEditor') },
    { path: '/invoices/:id', screen: 'invoice-sheet', load: () => import('./InvoiceView') },
  ],
  nav: [{ to: '/invoices', key: 'nav.invoices', icon: FileText, group: 'invoice', order: 2 }],
};
