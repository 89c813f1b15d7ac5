import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { entityApi } from '../../data/store/entityApi';
import { I18nProvider } from '../../i18n/I18nProvider';
import ReportsScreen from './ReportsScreen';

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const bare = (text: string | null | undefined) => (text ?? '').replace(/[\u2066-\u2069]/g, '').replace(/\u202f/g, ' ');

function mount() {
  return render(
    <I18nProvider>
      <MemoryRouter>
        <ReportsScreen />
      </MemoryRouter>
    </I18nProvider>,
  );
}

describe('ReportsScreen', () => {
  it('reads the five lists in order, one after the other; a failed read is an empty list and nothing else', async () => {
    const asked: string[] = [];
    let inFlight = 0;
    const rows: Record<string, unknown[]> = {
      inventory_items: [{ id: 1, name: 'Thé', sku: 'T-1', quantity: 4, reorder_level: 1, unit_price: 10 }],
      delivery_notes: [
        {
          id: 1,
          status: 'delivered',
          issue_date: '2025-03-01',
          lines: [{ quantity: 2, article_id: 1, unit_price: 10, article_purchase_price: null }],
        },
      ],
    };
    const error = vi.spyOn(console, 'error');
    // The products and suppliers are read whole, the movements and documents
    // narrowly: the note comes with its lines already read, as the host
    // sends them, and the invoices' read fails.
    const read = (table: string) => {
      asked.push(table);
      inFlight += 1;
      expect(inFlight).toBe(1);
      return new Promise<unknown[]>((resolve, reject) =>
        setTimeout(() => {
          inFlight -= 1;
          if (table === 'suppliers' || table === 'invoices') reject(new Error('disk'));
          else resolve(rows[table] ?? []);
        }, 1),
      );
    };
    vi.spyOn(entityApi, 'list').mockImplementation(read as unknown as typeof entityApi.list);
    vi.spyOn(entityApi, 'listColumns').mockImplementation(read as unknown as typeof entityApi.listColumns);
    vi.spyOn(entityApi, 'listLines').mockImplementation(read as unknown as typeof entityApi.listLines);

    // Reduced motion: the counted figures show their value at once.
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce') }));
    const { container } = mount();
    // Before the products arrive the stock tiles show a dash.
    expect([...container.querySelectorAll('.rc-tile-figure')].map((e) => e.textContent)).toEqual(['—', '—', '—', '—']);
    await waitFor(() => expect(asked).toHaveLength(5));
    await waitFor(() => expect(container.querySelectorAll('.rc-top-product')).toHaveLength(1));
    expect(asked).toEqual(['inventory_items', 'suppliers', 'stock_movements', 'delivery_notes', 'invoices']);
    expect(bare(container.querySelector('.rc-tile-figure')?.textContent)).toBe('40,00Dhs');
    expect(screen.getByText('Aucun fournisseur relié à des produits.')).toBeTruthy();
    expect(container.querySelector('.rc-movements')).toBeNull();
    // Thé has no purchase price: the notice counts its line.
    expect(container.querySelector('.rc-notice')?.textContent).toMatch(/^1 ligne sans prix d'achat/);
    expect(error).not.toHaveBeenCalled();
  });
});
