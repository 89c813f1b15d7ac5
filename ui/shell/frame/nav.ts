import {
  Bell,
  Boxes,
  ChartBar,
  CirclePlus,
  ClipboardList,
  FileText,
  LayoutDashboard,
  Package,
  Receipt,
  Settings,
  ShoppingCart,
  Truck,
  Users,
  type LucideIcon,
} from 'lucide-react';

/** One entry of the sidebar: its route, the message key of its label, its icon. */
export interface NavEntry {
  to: string;
  key: string;
  icon: LucideIcon;
  /** Active only on the exact path. */
  end: boolean;
}

export const mainNav: readonly NavEntry[] = [
  { to: '/', key: 'nav.dashboard', icon: LayoutDashboard, end: true },
  { to: '/inventory', key: 'nav.inventory', icon: Boxes, end: false },
  { to: '/clients', key: 'nav.clients', icon: Users, end: false },
  { to: '/cheques', key: 'nav.cheques', icon: Receipt, end: false },
  { to: '/suppliers', key: 'nav.suppliers', icon: Truck, end: false },
  { to: '/alerts', key: 'nav.alerts', icon: Bell, end: false },
  { to: '/reports', key: 'nav.reports', icon: ChartBar, end: false },
];

export const cartNav: readonly NavEntry[] = [
  { to: '/products', key: 'nav.products', icon: Package, end: false },
  { to: '/cart', key: 'nav.cart', icon: ShoppingCart, end: false },
];

export const invoiceNav: readonly NavEntry[] = [
  { to: '/bons-livraison', key: 'nav.delivery_notes', icon: Truck, end: false },
  { to: '/bons-livraison/new', key: 'nav.new_delivery_note', icon: CirclePlus, end: false },
  { to: '/invoices', key: 'nav.invoices', icon: FileText, end: false },
  { to: '/devis', key: 'nav.quotes', icon: ClipboardList, end: false },
  { to: '/invoice-settings', key: 'nav.business_info', icon: Settings, end: false },
];

/**
 * Whether an entry is lit for the current path: the same path in any letter
 * case, or for a non-`end` entry a path below it. The list of delivery notes
 * stays dark on the new-note editor, whose own entry is lit there.
 */
export function isNavActive(pathname: string, entry: Pick<NavEntry, 'to' | 'end'>): boolean {
  const path = pathname.toLowerCase();
  let to = entry.to.toLowerCase();
  if (to.length > 1 && to.endsWith('/')) to = to.slice(0, -1);
  if (to === '/bons-livraison' && path === '/bons-livraison/new') return false;
  if (path === to) return true;
  return !entry.end && path.startsWith(`${to}/`);
}
