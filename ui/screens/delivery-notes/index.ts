import { CirclePlus, Truck } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [
    { path: '/bons-livraison', screen: 'delivery-notes', load: () => import('./DeliveryNoteList') },
    { path: '/bons-livraison/new', screen: 'delivery-note-editor', load: () => import('./DeliveryNoteEditor') },
    { path: '/bons-livraison/:id', screen: 'delivery-note-sheet', load: () => import('./DeliveryNoteView') },
  ],
  nav: [
    { to: '/bons-livraison', key: 'nav.delivery_notes', icon: Truck, group: 'invoice', order: 0 },
    { to: '/bons-livraison/new', key: 'nav.new_delivery_note', icon: CirclePlus, group: 'invoice', order: 1 },
  ],
};
