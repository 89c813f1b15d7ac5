import { describe, expect, it } from 'vitest';
import { cartNav, invoiceNav, isNavActive, mainNav } from './nav';

const all = [...mainNav, ...cartNav, ...invoiceNav];
/** The routes of the entries lit on a path. */
const lit = (path: string) => all.filter((e) => isNavActive(path, e)).map((e) => e.to);

describe('navigation active rule', () => {
  it.each([
    ['/', ['/']],
    ['/Clients', ['/clients']],
    ['/clients/12', ['/clients']],
    ['/CLIENTS/12/payments', ['/clients']],
    ['/clients/', ['/clients']],
    ['/clientsX', []],
    ['/bons-livraison', ['/bons-livraison']],
    ['/bons-livraison/3', ['/bons-livraison']],
    ['/bons-livraison/new', ['/bons-livraison/new']],
    ['/Bons-Livraison/New', ['/bons-livraison/new']],
    ['/invoices/new', ['/invoices']],
    ['/nouvelle-facture', []],
    ['/settings', []],
    ['/checkout', []],
  ])('on %s lights %j', (path, expected) => {
    expect(lit(path)).toEqual(expected);
  });

  it('an `end` entry is lit only on its exact path; a trailing slash of `to` other than the root does not count', () => {
    expect(isNavActive('/inventory/7', { to: '/inventory', end: true })).toBe(false);
    expect(isNavActive('/inventory', { to: '/inventory/', end: true })).toBe(true);
    expect(isNavActive('/inventory/7', { to: '/inventory/', end: false })).toBe(true);
    expect(isNavActive('/inventory', { to: '/', end: false })).toBe(false);
  });

  it('holds the three tables in their order', () => {
    expect(mainNav.map((e) => e.key)).toEqual([
      'nav.dashboard',
      'nav.inventory',
      'nav.clients',
      'nav.cheques',
      'nav.suppliers',
      'nav.alerts',
      'nav.reports',
    ]);
    expect(cartNav.map((e) => e.to)).toEqual(['/products', '/cart']);
    expect(invoiceNav.map((e) => e.to)).toEqual([
      '/bons-livraison',
      '/bons-livraison/new',
      '/invoices',
      '/devis',
      '/invoice-settings',
    ]);
    expect(all.filter((e) => e.end).map((e) => e.to)).toEqual(['/']);
  });
});
