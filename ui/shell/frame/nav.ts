import { registry, type NavEntry } from './registry';

export type { NavEntry } from './registry';

/** The sidebar's groups, as the areas declare them (ui/screens/<area>/index.ts). */
export const mainNav: readonly NavEntry[] = registry.nav.main;
export const cartNav: readonly NavEntry[] = registry.nav.cart;
export const invoiceNav: readonly NavEntry[] = registry.nav.invoice;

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
