import { act, cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { entityApi } from '../../data/store/entityApi';
import { I18nProvider } from '../../i18n/I18nProvider';
import { PopupProvider } from '../../shell/frame/popups';
import DashboardScreen from './DashboardScreen';
import StockAlertsScreen from './StockAlertsScreen';

// The two screens over lists whose loads the test settles by hand.

interface Deferred {
  promise: Promise<unknown[]>;
  resolve: (rows: unknown[]) => void;
  reject: (err: unknown) => void;
}

function deferred(): Deferred {
  let resolve!: Deferred['resolve'];
  let reject!: Deferred['reject'];
  const promise = new Promise<unknown[]>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let loads: Record<string, Deferred>;
let calls: string[];

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  loads = { inventory_items: deferred(), suppliers: deferred(), stock_movements: deferred() };
  calls = [];
  const load = (table: string) => {
    calls.push(table);
    return loads[table]!.promise;
  };
  // Whole lists, some of their columns, the latest rows: each table's load, settled by the test.
  vi.spyOn(entityApi, 'list').mockImplementation(load as typeof entityApi.list);
  vi.spyOn(entityApi, 'listColumns').mockImplementation(load as typeof entityApi.listColumns);
  vi.spyOn(entityApi, 'listAtOrBelow').mockImplementation(load as typeof entityApi.listAtOrBelow);
  vi.spyOn(entityApi, 'latestBy').mockImplementation(load as typeof entityApi.latestBy);
  vi.spyOn(entityApi, 'latestPerGroup').mockImplementation(load as typeof entityApi.latestPerGroup);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function mount(screenElement: React.ReactNode) {
  return render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter>{screenElement}</MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
}

async function settle(table: string, rows: unknown[] | Error) {
  await act(async () => {
    if (rows instanceof Error) loads[table]!.reject(rows);
    else loads[table]!.resolve(rows);
    await loads[table]!.promise.catch(() => undefined);
  });
}

const strip = (text: string | null | undefined) => (text ?? '').replace(/[\u2066-\u2069]/g, '').replace(/\s/g, ' ');
const tile = (name: string) => strip(document.querySelector(`[data-tile="${name}"] .dash-tile-value`)?.textContent);
const summary = (name: string) =>
  strip(document.querySelector(`[data-summary="${name}"] .dash-summary-value`)?.textContent);
const spinners = () => document.querySelectorAll('.spinner').length;
const toasts = () => screen.queryAllByText('Impossible de lire les stocks.').length;

const ITEMS = [
  { id: 1, name: 'Café', sku: 'CF', quantity: 2, reorder_level: 5, unit_price: 10, supplier_id: 5 },
  { id: 2, name: 'Thé', sku: 'TH', quantity: 0, reorder_level: 1, unit_price: 4, supplier_id: 9 },
  { id: 3, name: 'Sucre', sku: 'SU', quantity: 20, reorder_level: 5, unit_price: 1.5, supplier_id: 5 },
];
const SUPPLIERS = [
  { id: 1, name: 'La Banque' },
  { id: 4, name: 'Inconnue' },
  { id: 5, name: 'Atlas' },
];

describe('Dashboard', () => {
  it('shows each figure when the lists it needs have settled, "—" and spinners before', async () => {
    mount(<DashboardScreen />);
    expect([...calls].sort()).toEqual(['inventory_items', 'stock_movements', 'suppliers']);
    expect([tile('products'), tile('value'), tile('suppliers'), tile('low')]).toEqual(['0', '—', '0', '0']);
    expect([summary('units'), summary('below'), summary('restock')]).toEqual(['—', '0', '—']);
    expect(spinners()).toBe(2);

    await settle('inventory_items', ITEMS);
    expect(tile('products')).toBe('3');
    expect([tile('value'), tile('low'), summary('units'), summary('restock')]).toEqual(['—', '0', '—', '—']);
    expect(spinners()).toBe(1); // the movements card still waits
    expect([...document.querySelectorAll('.dash-low-name')].map((e) => e.textContent)).toEqual(['Café', 'Thé']);
    expect(screen.getByText('1 produit en rupture de stock')).toBeTruthy();

    await settle('suppliers', SUPPLIERS);
    expect(tile('suppliers')).toBe('2');
    expect(tile('value')).toBe('—');

    await settle('stock_movements', [
      { id: 1, item_id: 1, quantity_change: 4, movement_type: 'restock', date: '2025-01-02' },
      { id: 2, item_id: 2, quantity_change: -3, movement_type: 'sale', date: '2025-01-03' },
      { id: 3, item_id: 77, quantity_change: 1, movement_type: 'restock', date: '2025-01-02' },
    ]);
    expect([tile('value'), tile('low'), summary('units'), summary('below'), summary('restock')]).toEqual([
      '50,00 Dhs',
      '2',
      '22',
      '2',
      '4',
    ]);
    expect(spinners()).toBe(0);
    expect([...document.querySelectorAll('.dash-move')].map((e) => strip(e.textContent))).toEqual([
      'ThéSale · 2025-01-03-3',
      'CaféRestock · 2025-01-02+4',
      'Produit 77Restock · 2025-01-02+1',
    ]);
    expect(strip(document.querySelector('.dash-low-supplier')?.textContent)).toBe('Atlas');
    expect(toasts()).toBe(0);
  });

  it('an empty shop shows the empty texts and the healthy ones', async () => {
    mount(<DashboardScreen />);
    await settle('inventory_items', []);
    await settle('suppliers', []);
    await settle('stock_movements', []);
    expect(screen.getByText('Aucun mouvement enregistré.')).toBeTruthy();
    expect(screen.getByText('Aucun produit sous le seuil')).toBeTruthy();
    expect(screen.getByText('Tous vos stocks sont au niveau requis.')).toBeTruthy();
    expect(document.querySelector('.dash-out')).toBeNull();
  });

  it('failed loads are logged and shown once by a toast, never as healthy stock', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mount(<DashboardScreen />);
    await settle('inventory_items', new Error('disk I/O error'));
    await settle('stock_movements', new Error('disk I/O error'));
    await settle('suppliers', SUPPLIERS);
    expect(log).toHaveBeenCalledWith('[VORN] load failed', expect.any(Error));
    expect(toasts()).toBe(1);
    expect(screen.queryByText('Aucun produit sous le seuil')).toBeNull();
    expect(screen.queryByText('Tous vos stocks sont au niveau requis.')).toBeNull();
    // The rest shows what could be read: zeros, the suppliers, the empty movements.
    expect([tile('products'), tile('value'), tile('suppliers')]).toEqual(['0', '0,00 Dhs', '2']);
    expect(screen.getByText('Aucun mouvement enregistré.')).toBeTruthy();
  });

  it('a result that arrives after the screen is gone is dropped', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const view = mount(<DashboardScreen />);
    const late = loads;
    view.unmount();
    loads = { inventory_items: deferred(), suppliers: deferred(), stock_movements: deferred() };
    mount(<DashboardScreen />);
    // The first screen's loads settle late, one of them failed: the screen
    // now shown neither takes their rows nor reports their failure.
    await act(async () => {
      late.inventory_items!.resolve(ITEMS);
      late.suppliers!.reject(new Error('late'));
      await late.suppliers!.promise.catch(() => undefined);
    });
    expect(log).toHaveBeenCalledTimes(1);
    expect(toasts()).toBe(0);
    expect([tile('products'), tile('suppliers')]).toEqual(['0', '0']);
    expect(spinners()).toBe(2);
  });
});

describe('StockAlerts', () => {
  it('reads products, suppliers and movements in turn, the most urgent card first', async () => {
    mount(<StockAlertsScreen />);
    expect(calls).toEqual(['inventory_items']);
    expect(spinners()).toBe(1);
    await settle('inventory_items', ITEMS);
    expect(calls).toEqual(['inventory_items', 'suppliers']);
    expect([...document.querySelectorAll('.alert-card')].map((c) => c.getAttribute('data-status'))).toEqual([
      'out',
      'low',
    ]);
    expect(strip(document.querySelector('.alert-sub')?.textContent)).toBe('TH · Fournisseur : —');
    await settle('suppliers', SUPPLIERS);
    expect(calls).toEqual(['inventory_items', 'suppliers', 'stock_movements']);
    await settle('stock_movements', [
      { id: 1, item_id: 1, quantity_change: 3, movement_type: 'restock', date: '2025-01-02' },
      { id: 2, item_id: 1, quantity_change: -10, movement_type: 'sale', date: '2025-01-02' },
    ]);
    const cards = [...document.querySelectorAll('.alert-card')];
    expect(cards.map((c) => strip(c.querySelector('.alert-sub')?.textContent))).toEqual([
      'TH · Fournisseur : —',
      'CF · Fournisseur : Atlas',
    ]);
    expect(strip(cards[1]!.querySelector('.alert-last')?.textContent)).toBe(
      'Dernier mouvement : restock de 3 le 2025-01-02',
    );
    expect(cards[0]!.querySelector('.alert-last')).toBeNull();
    expect(cards[1]!.querySelector('a')?.getAttribute('href')).toBe('/inventory?restock=1');
    expect(screen.getByText('1 rupture')).toBeTruthy();
    expect(screen.getByText('1 bas stock')).toBeTruthy();
  });

  it('no low product: the healthy card; a failed product load: the toast and no healthy text', async () => {
    mount(<StockAlertsScreen />);
    await settle('inventory_items', [ITEMS[2]]);
    expect(screen.getByText('Tous les stocks sont sains')).toBeTruthy();
    cleanup();

    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    loads = { inventory_items: deferred(), suppliers: deferred(), stock_movements: deferred() };
    mount(<StockAlertsScreen />);
    await settle('inventory_items', new Error('locked'));
    await settle('suppliers', new Error('locked'));
    expect(log).toHaveBeenCalledWith('[VORN] load failed', expect.any(Error));
    expect(toasts()).toBe(1);
    expect(spinners()).toBe(0);
    expect(screen.queryByText('Tous les stocks sont sains')).toBeNull();
    expect(screen.queryByText("Aucun produit n'est en dessous de son seuil de réapprovisionnement.")).toBeNull();
  });
});
