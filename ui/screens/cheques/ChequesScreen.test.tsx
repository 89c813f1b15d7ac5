import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { I18nProvider } from '../../i18n/I18nProvider';
import { PopupProvider } from '../../shell/frame/popups';
import { ChequeDueNotifier } from './chequeDueNotifier';
import ChequesScreen from './ChequesScreen';

// The screen and the notice over browser storage (no desktop shell), the
// clock pinned in Casablanca. Rendering them first loads their modules, slow
// on a busy machine.
vi.setConfig({ testTimeout: 30_000 });
const store = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');
const text = (el: Element | null) => (el?.textContent ?? '').replace(/[\u2066\u2069]/g, '').replace(/\u202f/g, ' ');

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Africa/Casablanca';
});
afterAll(() => {
  process.env.TZ = zone;
});
beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  store('clients', [{ id: 1, name: 'Amina', total_amount: 0, paid_amount: 0 }]);
  store('suppliers', [{ id: 5, name: 'La Banque' }]);
  store('cheques', [
    {
      id: 1,
      client_id: 1,
      supplier_id: 5,
      cheque_number: 'D-30',
      amount: 1000,
      date: '2024-03-01',
      payment_delay_days: 30,
      status: 'en attente',
    },
    { id: 2, client_id: 9, supplier_id: 5, cheque_number: 'Z-0', amount: 50, date: '2024-01-01', status: 'rejeté' },
  ]);
  store('cheque_payments', [
    { id: 1, cheque_id: 1, amount: 400, date: '2024-03-02', method: 'espèce', note: '', created_at: '' },
  ]);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const mount = (node: React.ReactNode) =>
  render(
    <I18nProvider>
      <PopupProvider>{node}</PopupProvider>
    </I18nProvider>,
  );
const pinDay = (iso: string) => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(iso));
};

describe('ChequesScreen', () => {
  it.each([
    ['2024-03-30T23:59:00', false],
    ['2024-03-31T00:01:00', true],
  ])('on %s the cheque due on 2024-03-31 is pilled: %s', async (now, due) => {
    pinDay(now);
    const { container } = mount(<ChequesScreen />);
    await screen.findByText('D-30', { selector: 'td button' });
    expect(container.querySelectorAll('.chq-due-pill').length).toBe(due ? 1 : 0);
    expect(container.querySelector('.chq-due-panel') !== null).toBe(due);
    expect(text(container.querySelector('.chq-tile-total .tile-value'))).toContain('1 050');
    expect(text(container.querySelectorAll('.chq-col-versements')[1])).toContain('Reste 600');
    // A missing client reads as the label and its id.
    expect(text(container.querySelectorAll('.chq-col-client')[0])).toBe('Client 9');
  });

  it('refuses an empty, zero, negative or too large versement without writing', async () => {
    pinDay('2024-03-10T10:00:00');
    mount(<ChequesScreen />);
    fireEvent.click(await screen.findByText('D-30', { selector: 'td button' }));
    const dialog = await screen.findByRole('dialog');
    expect(text(dialog.querySelector('.chq-remaining'))).toContain('600');
    const amount = within(dialog).getByLabelText(/Montant du versement/);
    for (const [typed, message] of [
      ['', 'Saisissez un montant supérieur à 0.'],
      ['0', 'Saisissez un montant supérieur à 0.'],
      ['-3', 'Saisissez un montant supérieur à 0.'],
      ['600.01', 'Le montant dépasse le reste à verser (600,00'],
    ]) {
      fireEvent.change(amount, { target: { value: typed } });
      fireEvent.submit(dialog.querySelector('form')!);
      await waitFor(() => expect(text(dialog.querySelector('.chq-versement-error'))).toContain(message));
    }
    expect(rows('cheque_payments')).toHaveLength(1);
  });

  it('the quick client refuses a name that differs only in case', async () => {
    mount(<ChequesScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Ajouter un client' }));
    fireEvent.change(screen.getByLabelText(/Nom du client/), { target: { value: ' aMINA ' } });
    fireEvent.submit(document.querySelector('.chq-client-form form')!);
    expect(await screen.findByText('Ce client existe déjà.')).toBeTruthy();
    expect(rows('clients')).toHaveLength(1);
  });
});

describe('ChequeDueNotifier', () => {
  it('announces the due cheques once in one toast and stops at unmount', async () => {
    pinDay('2024-04-10T10:00:00');
    const due = { date: '2024-03-01', payment_delay_days: 30, status: 'en attente', amount: 1 };
    store(
      'cheques',
      [1, 2, 3].map((id) => ({ id, cheque_number: `N${id}`, ...due })),
    );
    const view = mount(<ChequeDueNotifier />);
    expect(
      await screen.findByText('3 chèques ont atteint leur délai de paiement. Vérifiez la page Chèques.'),
    ).toBeTruthy();
    view.unmount();
    await act(async () => undefined);
  });
});
