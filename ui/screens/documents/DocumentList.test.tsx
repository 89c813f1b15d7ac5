import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { Route, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import DeliveryNoteList from '../delivery-notes/DeliveryNoteList';
import InvoiceList from '../invoices/InvoiceList';
import { renderAt } from '../../testing/renderAt';

// The shared list over browser storage (no desktop shell), through two of its
// kinds. Its lines are reused in place by position from one search to the
// next, so what each line shows and does must follow the document now at its
// place. Rendering the screens first loads their modules, slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });
const store = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));
const text = (el: Element | null) => (el?.textContent ?? '').replace(/[\u2066\u2069]/g, '').replace(/\u202f/g, ' ');

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  store('clients', [
    { id: 1, name: 'Amina', email: 'amina@shop.ma' },
    { id: 2, name: 'Karim' },
  ]);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

function Address() {
  const { pathname, search } = useLocation();
  return <p className="address">{pathname + search}</p>;
}

function mount(address: string) {
  return renderAt(
    address,
    <>
      <Route path="/invoices" element={<InvoiceList />} />
      <Route path="/bons-livraison" element={<DeliveryNoteList />} />
      <Route path="*" element={<Address />} />
    </>,
  );
}

const lines = () => [...document.querySelectorAll('tbody tr')] as HTMLTableRowElement[];
const search = (value: string) =>
  fireEvent.change(screen.getByRole('textbox', { name: /Rechercher/ }), { target: { value } });

describe('DocumentList', () => {
  it('each search redraws the lines with the matching documents, their links and delete acting on them', async () => {
    store('invoices', [
      { id: 1, invoice_number: 'FA-001', client_id: 1, issue_date: '2026-03-02', status: 'paid', total_amount: 100 },
      { id: 2, invoice_number: 'FA-002', client_id: 2, issue_date: '2026-03-05', status: 'draft', total_amount: 250 },
      { id: 3, invoice_number: 'FA-003', client_id: 9, issue_date: '2026-03-09', status: 'pending', total_amount: 7 },
    ]);
    mount('/invoices');
    await screen.findByText('FA-003');
    // Newest first; a client not on file shows by its id.
    expect(lines().map((l) => text(l.querySelector('.doc-number')))).toEqual(['FA-003', 'FA-002', 'FA-001']);
    expect(text(lines()[0].cells[1])).toBe('Client 9');

    search('amina');
    expect(lines()).toHaveLength(1);
    const [line] = lines();
    expect([...line.cells].slice(0, 6).map(text)).toEqual([
      'FA-001',
      'Aminaamina@shop.ma',
      '02 mars 2026',
      '',
      '100,00 Dhs',
      'Payée',
    ]);
    expect(line.querySelector('.doc-number')?.getAttribute('href')).toBe('/invoices/1');

    search('fa-002');
    fireEvent.click(within(lines()[0]).getByRole('button', { name: 'Supprimer' }));
    const dialog = await screen.findByRole('dialog');
    expect(text(dialog)).toContain('"FA-002"');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Annuler' }));

    fireEvent.click(within(lines()[0]).getByRole('link', { name: 'Voir' }));
    expect(text(await screen.findByText('/invoices/2'))).toBe('/invoices/2');
  });

  it('shows the make-invoice link only on the lines of notes it applies to, wherever they come to stand', async () => {
    store('delivery_notes', [
      {
        id: 1,
        delivery_number: 'BL-001',
        client_id: 1,
        issue_date: '2026-03-02',
        status: 'delivered',
        total_amount: 10,
      },
      { id: 2, delivery_number: 'BL-002', client_id: 2, issue_date: '2026-03-03', status: 'draft', total_amount: 20 },
      {
        id: 3,
        delivery_number: 'BL-003',
        client_id: 2,
        issue_date: '2026-03-04',
        status: 'delivered',
        total_amount: 30,
      },
    ]);
    store('invoices', [{ id: 7, invoice_number: 'FA-007', client_id: 2, delivery_note_id: 3, total_amount: 30 }]);
    mount('/bons-livraison');
    await screen.findByText('BL-003');
    const withLink = () =>
      lines()
        .filter((l) => l.querySelector('.make-from'))
        .map((l) => text(l.querySelector('.doc-number')));
    expect(withLink()).toEqual(['BL-001']);

    search('karim');
    expect(lines()).toHaveLength(2);
    expect(withLink()).toEqual([]);

    search('bl-001');
    fireEvent.click(within(lines()[0]).getByRole('link', { name: 'Créer la facture' }));
    expect(text(await screen.findByText('/invoices/new?fromBL=1'))).toBe('/invoices/new?fromBL=1');
  });
});
