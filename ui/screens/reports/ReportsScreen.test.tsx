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

/** Every read of the screen answered by `answer`, one table at a time; returns the tables asked, in order. */
function answerReads(answer: (table: string) => Promise<unknown[]>) {
  const asked: string[] = [];
  let inFlight = 0;
  const read = (table: string) => {
    asked.push(table);
    inFlight += 1;
    expect(inFlight).toBe(1);
    return answer(table).finally(() => {
      inFlight -= 1;
    });
  };
  vi.spyOn(entityApi, 'list').mockImplementation(read as unknown as typeof entityApi.list);
  vi.spyOn(entityApi, 'listColumns').mockImplementation(read as unknown as typeof entityApi.listColumns);
  vi.spyOn(entityApi, 'listLines').mockImplementation(read as unknown as typeof entityApi.listLines);
  // Reduced motion: the counted figures show their value at once.
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce') }));
  return asked;
}

const PRODUCTS = [{ id: 1, name: 'Thé', sku: 'T-1', quantity: 4, reorder_level: 1, unit_price: 10 }];
const NOTE = {
  id: 1,
  status: 'delivered',
  issue_date: '2025-03-01',
  lines: [{ quantity: 2, article_id: 1, unit_price: 10, article_purchase_price: null }],
};
const texts = (container: HTMLElement, selector: string) =>
  [...container.querySelectorAll(selector)].map((e) => bare(e.textContent));

describe('ReportsScreen', () => {
  it('reads the five lists in order, one after the other; a list that cannot be read is said so, never shown as empty', async () => {
    const rows: Record<string, unknown[]> = { inventory_items: PRODUCTS, delivery_notes: [NOTE] };
    const error = vi.spyOn(console, 'error');
    // The products and suppliers are read whole, the movements and documents
    // narrowly: the note comes with its lines already read, as the host
    // sends them; the suppliers' and the invoices' reads fail.
    const asked = answerReads(
      (table) =>
        new Promise<unknown[]>((resolve, reject) =>
          setTimeout(() => {
            if (table === 'suppliers' || table === 'invoices') reject(new Error('disk'));
            else resolve(rows[table] ?? []);
          }, 1),
        ),
    );
    const { container } = mount();
    // Before the products arrive the stock tiles show a dash.
    expect(texts(container, '.rc-tile-figure')).toEqual(['—', '—', '—', '—']);
    await waitFor(() => expect(asked).toHaveLength(5));
    await waitFor(() => expect(container.querySelector('.rc-earnings [data-state="loading"]')).toBeNull());
    expect(asked).toEqual(['inventory_items', 'suppliers', 'stock_movements', 'delivery_notes', 'invoices']);
    expect(texts(container, '.rc-tile-figure')).toEqual(['40,00Dhs', '0', '0', '0']);
    // The suppliers and the sales could not be read: their cards say so, in
    // place of "no supplier", of zeros and of "no sales".
    const failed = 'Impossible de lire ces données : leurs chiffres ne sont pas affichés.';
    expect(texts(container, '.rc-suppliers [data-state="failed"]')).toEqual([failed]);
    expect(texts(container, '.rc-earnings [data-state="failed"]')).toEqual([failed]);
    expect(screen.queryByText('Aucun fournisseur relié à des produits.')).toBeNull();
    expect(screen.queryByText('Aucune vente sur cette période.')).toBeNull();
    expect(container.querySelectorAll('.rc-kpi, .rc-month-table, .rc-top-product')).toHaveLength(0);
    expect(container.querySelector('.rc-movements')).toBeNull();
    expect(error).not.toHaveBeenCalled();
  });

  it('says it is reading until the documents are there, then shows their figures and counts the documents left out', async () => {
    let documentsRead: () => void = () => {};
    const documents = new Promise<void>((resolve) => {
      documentsRead = resolve;
    });
    // An oversized note, an oversized draft invoice and an oversized invoice
    // made from a note: the two that count are left out, the third counts nothing anyway.
    const rows: Record<string, unknown[]> = {
      inventory_items: PRODUCTS,
      delivery_notes: [NOTE, { status: 'delivered', issue_date: '2025-03-02', oversized: true }],
      invoices: [
        { status: 'draft', issue_date: '2025-03-03', delivery_note_id: null, oversized: true },
        { status: 'paid', issue_date: '2025-03-04', delivery_note_id: 7, oversized: true },
      ],
    };
    answerReads(async (table) => {
      if (table === 'delivery_notes') await documents;
      return rows[table] ?? [];
    });
    const { container } = mount();
    await waitFor(() => expect(texts(container, '.rc-tile-figure')).toEqual(['40,00Dhs', '0', '0', '0']));
    expect(texts(container, '.rc-earnings [data-state="loading"]')).toEqual(['Lecture en cours…']);
    expect(screen.queryByText('Aucune vente sur cette période.')).toBeNull();
    expect(container.querySelectorAll('.rc-kpi')).toHaveLength(0);

    documentsRead();
    await waitFor(() => expect(container.querySelectorAll('.rc-top-product')).toHaveLength(1));
    expect(container.querySelector('[data-state]')).toBeNull();
    await waitFor(() => expect(texts(container, '.rc-kpi-figure')[3]).toBe('20,00Dhs'));
    expect(texts(container, '.rc-left-out')).toEqual([
      '2 documents laissés hors des chiffres : leurs lignes dépassent de loin celles de tout document réel.',
    ]);
  });
});
