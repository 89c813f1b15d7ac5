import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { Route } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { storageAdapter } from '../../data/store/storageAdapter';
import QuoteView from './QuoteView';
import { renderAt } from '../../testing/renderAt';

// The quote screen over browser storage (no desktop shell).
const put = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');

const quote = (id: number, valid_until: string | null) => ({
  id,
  quote_number: `DEV-2026-00${id}`,
  client_id: 1,
  issue_date: '2026-03-02',
  valid_until,
  status: 'pending',
  line_items: JSON.stringify([
    { description: 'Café', quantity: 2, unit_price: 50, amount: 100, article_id: 1, article_name: 'Café' },
  ]),
  total_amount: 100,
});

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  put('clients', [{ id: 1, name: 'Amal' }]);
  put('quotes', [quote(1, '2026-04-01'), quote(2, null)]);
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
      <Route path="/devis/:id" element={<QuoteView />} />
    </>,
  );
}

describe('QuoteView', () => {
  it.each([
    ['/devis/1', "Validité : Jusqu'au 01 avr. 2026 après émission.", true],
    ['/devis/2', 'Validité : 30 jours après émission.', false],
  ])('%s prints DEVIS with its validity line', async (address, validity, boxed) => {
    mount(address);
    expect(await screen.findByText('Devis pour \u2068Amal\u2069')).toBeTruthy();
    const doc = document.querySelector('.doc')!;
    expect(doc.querySelector('h1')?.textContent).toBe('DEVIS');
    expect(doc.textContent?.replace(/[\u2066-\u2069]/g, '')).toContain(validity);
    expect(doc.textContent?.includes("Valable jusqu'au : ")).toBe(boxed);
    expect(doc.querySelector('.signature')).toBeNull();
  });

  it('stores a new status; a failed update shows the old one again, logged, with no toast', async () => {
    mount('/devis/1');
    const select = (await screen.findByRole('combobox')) as HTMLSelectElement;
    fireEvent.change(select, { target: { value: 'accepted' } });
    await waitFor(() => expect(rows('quotes')[0].status).toBe('accepted'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(storageAdapter, 'update').mockRejectedValue(new Error('disk full'));
    fireEvent.change(select, { target: { value: 'rejected' } });
    await waitFor(() => expect(select.value).toBe('accepted'));
    expect(error).toHaveBeenCalledWith('[VORN] quote status update failed', expect.any(Error));
    expect(document.querySelector('.toast')).toBeNull();
  });
});
