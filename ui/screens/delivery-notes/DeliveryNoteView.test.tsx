import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { Route } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import DeliveryNoteView from './DeliveryNoteView';
import { renderAt } from '../../testing/renderAt';

// The delivery note's screen over browser storage (no desktop shell).
const put = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');

const line = (article_id: number, quantity: number, name: string) => ({
  description: name,
  quantity,
  unit_price: 10,
  amount: 10 * quantity,
  article_id,
  article_name: name,
});
const note = (id: number, status: string) => ({
  id,
  delivery_number: `BL-2026-00${id}`,
  client_id: 1,
  issue_date: '2026-03-02',
  status,
  line_items: JSON.stringify([line(1, 2, 'Café'), line(2, 4, '<i>Thé</i>')]),
  total_amount: 60,
});

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  put('clients', [{ id: 1, name: 'Amal' }]);
  put('inventory_items', [
    { id: 1, name: 'Café', quantity: 5 },
    { id: 2, name: '<i>Thé</i>', quantity: 3 },
  ]);
  put('delivery_notes', [note(1, 'draft'), note(2, 'delivered')]);
  put('invoices', [{ id: 9, invoice_number: 'FA-2026-009', client_id: 1, delivery_note_id: 2, status: 'draft' }]);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

function mount(address: string) {
  return renderAt(
    address,
    <>
      <Route path="/bons-livraison/:id" element={<DeliveryNoteView />} />
    </>,
  );
}

describe('DeliveryNoteView', () => {
  it('a delivered note an invoice refers to shows the badge, the banner and no way to change or invoice it', async () => {
    mount('/bons-livraison/2');
    expect(await screen.findByText('Facturé')).toBeTruthy();
    expect(screen.queryByRole('combobox')).toBeNull();
    expect(screen.queryByText('Créer la facture')).toBeNull();
    expect(screen.getByText('FA-2026-009').getAttribute('href')).toBe('/invoices/9');
    expect(document.querySelectorAll('.doc .sig-box')).toHaveLength(2);
  });

  it('setting a draft to delivered with one product short shows the toast, keeps draft and moves nothing', async () => {
    mount('/bons-livraison/1');
    const select = (await screen.findByRole('combobox')) as HTMLSelectElement;
    fireEvent.change(select, { target: { value: 'delivered' } });
    await waitFor(() =>
      expect(document.querySelector('[role="status"]')?.textContent).toContain(
        '• \u2068<i>Thé</i>\u2069 : demandé 4, disponible 3',
      ),
    );
    expect(select.value).toBe('draft');
    expect(rows('delivery_notes')[0].status).toBe('draft');
    expect(rows('inventory_items').map((i: { quantity: number }) => i.quantity)).toEqual([5, 3]);
    expect(rows('stock_movements')).toEqual([]);
  });
});
