import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { Route } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import ClientDetail from './ClientDetail';
import ClientPayments from './ClientPayments';
import ClientsScreen from './ClientsScreen';
import { renderAt } from '../../testing/renderAt';

// The three screens over browser storage (no desktop shell). Rendering them
// first loads their modules, slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });
const store = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');
const text = (el: Element | null) => (el?.textContent ?? '').replace(/[\u2066\u2069]/g, '').replace(/\u202f/g, ' ');

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  store('clients', [
    { id: 1, name: 'Amina', total_amount: 1000, paid_amount: 1200, added_date: '2026-01-02' },
    { id: 2, name: 'Karim', total_amount: 1000, paid_amount: 400, phone: '0661' },
    { id: 3, name: 'Sara', total_amount: 100, paid_amount: 100 },
  ]);
  store('cheques', [
    { id: 1, client_id: 2, cheque_number: 'A1', amount: 300, status: 'en attente' },
    { id: 2, client_id: 3, cheque_number: 'B2', amount: 90, status: 'rejeté' },
  ]);
  store('cheque_payments', [
    { id: 1, cheque_id: 1, amount: 100, date: '2026-03-01', method: 'chèque', note: 'first', created_at: '' },
  ]);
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
      <Route path="/clients" element={<ClientsScreen />} />
      <Route path="/clients/:id" element={<ClientDetail />} />
      <Route path="/clients/:id/payments" element={<ClientPayments />} />
    </>,
  );
}

const row = (name: string) => screen.getByRole('link', { name }).closest('tr')!;

describe('ClientsScreen', () => {
  it('shows each client’s remaining, its pill and the tiles of the filtered list', async () => {
    mount('/clients');
    await screen.findByRole('link', { name: 'Karim' });
    expect(text(row('Amina').querySelector('.cli-remaining'))).toBe('Payé');
    expect(text(row('Karim').querySelector('.cli-remaining'))).toBe('800,00 Dhsdont 200,00 Dhs en chèques');
    expect(text(row('Sara').querySelector('.cli-remaining'))).toBe('Soldé');
    expect(text(row('Sara').querySelector('.cli-method'))).toBe('Chèque');
    expect(text(row('Amina').querySelector('.cli-added'))).toBe('Ajout : 2026-01-02');
    expect(text(document.querySelector('.cli-tile-remaining .tile-value'))).toBe('800,00 Dhs');

    fireEvent.change(screen.getByRole('combobox', { name: 'Statut' }), { target: { value: 'solde' } });
    expect(text(document.querySelector('.cli-tile-total .tile-value'))).toBe('1 100,00 Dhs');
    fireEvent.change(screen.getByRole('textbox', { name: /Rechercher/ }), { target: { value: 'zzz' } });
    expect(text(document.querySelector('.cli-none'))).toBe('Aucun client');
    expect(text(document.querySelector('.cli-tile-total .tile-value'))).toBe('1 100,00 Dhs');
  });

  it('each search redraws the lines with the matching clients only, their buttons acting on them', async () => {
    mount('/clients');
    await screen.findByRole('link', { name: 'Karim' });
    const search = screen.getByRole('textbox', { name: /Rechercher/ });
    const only = () => {
      const lines = document.querySelectorAll('tbody tr');
      expect(lines).toHaveLength(1);
      return lines[0];
    };
    fireEvent.change(search, { target: { value: 'kar' } });
    expect(text(only().querySelector('.cli-name'))).toBe('Karim');
    expect(text(only().querySelector('.cli-phone'))).toBe('0661');
    expect(text(only().querySelector('.cli-remaining'))).toBe('800,00 Dhsdont 200,00 Dhs en chèques');

    fireEvent.change(search, { target: { value: 'amina' } });
    expect(text(only().querySelector('.cli-name'))).toBe('Amina');
    expect(only().querySelector('.cli-phone')).toBeNull();
    expect(only().querySelector('.cli-dont-cheques')).toBeNull();
    expect(text(only().querySelector('.cli-remaining'))).toBe('Payé');
    expect(only().querySelector('.cli-payments')?.getAttribute('href')).toBe('/clients/1/payments');
    fireEvent.click(within(only() as HTMLElement).getByRole('button', { name: 'Modifier / régler' }));
    expect((within(document.querySelector('.cli-form')!).getByLabelText('Nom') as HTMLInputElement).value).toBe(
      'Amina',
    );

    fireEvent.change(search, { target: { value: 'sara' } });
    fireEvent.click(within(only() as HTMLElement).getByRole('link', { name: 'Sara' }));
    await screen.findByText('Aucun achat enregistré pour ce client.');
  });

  it('a failed save keeps the form and says so', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mount('/clients');
    fireEvent.click(await screen.findByRole('button', { name: 'Ajouter un client' }));
    const form = document.querySelector('.cli-form form') as HTMLFormElement;
    fireEvent.change(within(form).getByLabelText('Nom'), { target: { value: 'Nadia' } });
    fireEvent.change(within(form).getByRole('combobox'), { target: { value: 'mixte' } });
    fireEvent.submit(form);
    await screen.findByText("Erreur lors de l'enregistrement.");
    expect((within(form).getByLabelText('Nom') as HTMLInputElement).value).toBe('Nadia');
    vi.restoreAllMocks();
    expect(rows('clients')).toHaveLength(3);
  });
});

describe('ClientDetail', () => {
  it('an unknown id keeps the spinner in the client card', async () => {
    mount('/clients/99');
    await screen.findByText('Aucun achat enregistré pour ce client.');
    expect(document.querySelector('.ch-client .spinner')).not.toBeNull();
  });

  it('an invoice with unreadable lines shows its total; the filter sets the total bought', async () => {
    store('invoices', [
      { id: 1, client_id: 2, invoice_number: 'F-1', status: 'paid', line_items: '{bad', total_amount: 120 },
      { id: 2, client_id: 2, invoice_number: 'F-2', status: 'pending', line_items: '[]', total_amount: 30.3 },
      { id: 3, client_id: 1, invoice_number: 'F-3', status: 'paid', line_items: '[]', total_amount: 5 },
    ]);
    mount('/clients/2');
    await screen.findByText('F-1');
    expect(text(document.querySelector('.ch-total'))).toBe('150,30 Dhs');
    expect(text(document.querySelector('.ch-count'))).toBe('2 factures');
    expect(text(document.querySelector('.ch-remaining'))).toBe('Restant dû (chèques inclus) : 800,00 Dhs');
    expect(text(document.querySelector('[data-id="1"] .ch-no-items'))).toBe('Aucun produit listé — Total : 120,00 Dhs');
    fireEvent.change(screen.getByRole('combobox', { name: 'Statut :' }), { target: { value: 'pending' } });
    expect(text(document.querySelector('.ch-total'))).toBe('30,30 Dhs');
    fireEvent.change(screen.getByRole('combobox', { name: 'Statut :' }), { target: { value: 'overdue' } });
    expect(screen.getByText('Aucune facture pour ce statut.')).toBeTruthy();
  });
});

describe('ClientPayments', () => {
  it('refuses a bad amount with its message and writes nothing; records a good one', async () => {
    mount('/clients/2/payments');
    await screen.findByText('Chèque N° \u2066A1\u2069');
    expect(text(document.querySelector('.cp-tile-remaining .tile-note'))).toBe('dont 200,00 Dhs en chèques');
    fireEvent.click(screen.getByRole('button', { name: 'Ajouter un versement' }));
    const form = document.querySelector('.cp-form form') as HTMLFormElement;
    for (const amount of ['0', '-5', '']) {
      fireEvent.change(within(form).getByLabelText('Montant (Dhs)'), { target: { value: amount } });
      fireEvent.submit(form);
      expect(text(form.querySelector('.cp-error'))).toBe('Saisissez un montant valide.');
    }
    expect(rows('client_payments')).toEqual([]);
    fireEvent.change(within(form).getByLabelText('Montant (Dhs)'), { target: { value: '250' } });
    fireEvent.submit(form);
    await screen.findByText('Versement enregistré avec succès.');
    expect(rows('client_payments')).toMatchObject([{ client_id: 2, amount: 250, method: 'espèce' }]);
    expect(rows('clients')[1].paid_amount).toBe(650);
    await waitFor(() => expect(text(document.querySelector('.cp-tile-count .tile-value'))).toBe('2'));
  });
});
