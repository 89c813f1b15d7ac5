import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Route } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { storageAdapter } from '../../data/store/storageAdapter';
import { I18nProvider } from '../../i18n/I18nProvider';
import { DocumentSheet } from '../documents/DocumentSheet';
import InvoiceView from './InvoiceView';
import { renderAt } from '../../testing/renderAt';

// The invoice screen over browser storage (no desktop shell).
const put = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');

const line = (description: string, amount: number) => ({
  description,
  quantity: 1,
  unit_price: amount,
  amount,
  article_id: 1,
  article_name: description,
});

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  put('clients', [{ id: 1, name: 'Amal' }]);
  put('invoices', [
    {
      id: 7,
      invoice_number: 'FA-2026-007',
      client_id: 1,
      issue_date: '2026-03-02',
      status: 'pending',
      line_items: JSON.stringify([line('Café', 100)]),
      total_amount: 120,
    },
  ]);
  put('invoice_meta', [
    { id: 1, invoice_id: 7, company_json: JSON.stringify({ name: 'Atlas', tva_rate: 20 }), client_json: '{}' },
  ]);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
  document.title = '';
});

function mount(address: string) {
  return renderAt(
    address,
    <>
      <Route path="/invoices/:id" element={<InvoiceView />} />
    </>,
  );
}

describe('InvoiceView', () => {
  it('shows the number as title, the client, and prints with the number as the page title, then restores it', async () => {
    document.title = 'Tavrune Manager';
    const seen: string[] = [];
    const print = vi.spyOn(window, 'print').mockImplementation(() => seen.push(document.title));
    mount('/invoices/7');
    expect(await screen.findByRole('heading', { level: 1, name: 'FA-2026-007' })).toBeTruthy();
    expect(screen.getByText('Facture pour \u2068Amal\u2069')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Imprimer' }));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(seen).toEqual(['FA-2026-007']);
    expect(document.title).toBe('Tavrune Manager');
  });

  it('keeps its loading card for a missing invoice', async () => {
    mount('/invoices/99');
    await new Promise((r) => setTimeout(r, 20));
    expect(document.querySelector('.spinner')).toBeTruthy();
    expect(document.querySelector('.doc')).toBeNull();
  });

  it('shows a new status at once and stores it; a failed update puts the old one back with no toast', async () => {
    mount('/invoices/7');
    const select = (await screen.findByRole('combobox')) as HTMLSelectElement;
    fireEvent.change(select, { target: { value: 'paid' } });
    expect(select.value).toBe('paid');
    await waitFor(() => expect(rows('invoices')[0].status).toBe('paid'));

    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(storageAdapter, 'update').mockRejectedValue(new Error('disk full'));
    fireEvent.change(select, { target: { value: 'overdue' } });
    expect(select.value).toBe('overdue');
    await waitFor(() => expect(select.value).toBe('paid'));
    expect(error).toHaveBeenCalledWith('[VORN] status update failed', expect.any(Error));
    expect(document.querySelector('.toast')).toBeNull();
    expect(rows('invoices')[0].status).toBe('paid');
  });

  it('prints the sheet in French, left to right, with the interface in Arabic', async () => {
    localStorage.setItem('__ormatis_lang', 'ar');
    mount('/invoices/7');
    expect(await screen.findByRole('button', { name: 'طباعة' })).toBeTruthy();
    const doc = document.querySelector('.doc')!;
    expect(doc.getAttribute('dir')).toBe('ltr');
    expect(doc.textContent).toContain('FACTURE');
    expect(doc.textContent).toContain('Arrêtée la présente facture');
  });
});

describe('DocumentSheet', () => {
  const hostile = {
    document: {
      id: 1,
      client_id: 3,
      issue_date: '2026-01-05',
      line_items: JSON.stringify([line('<script>window.hacked=1</script>', 10)]),
      total_amount: 0,
    },
    meta: {
      company_json: JSON.stringify({ name: '<i>Shop</i>', logo: 'http://evil.example/x.png', rib: 'RIB <b>1</b>' }),
      client_json: JSON.stringify({ name: '<img src=x onerror="window.hacked=1">' }),
      payment_terms: 'Ligne A\nLigne B',
    },
    invoiceNote: { notes: 'Note 1\n<b>Note 2</b>' },
  };

  const sheet = (kind: 'invoice' | 'quote' | 'delivery_note', sources: object, number = 'N') =>
    render(
      <I18nProvider>
        <DocumentSheet kind={kind} sources={sources as never} number={number} />
      </I18nProvider>,
    ).container;

  it('puts hostile stored values in as literal text: no element made, no image fetched, nothing run', () => {
    const root = sheet('invoice', hostile, '<b>N</b>');
    expect(root.querySelector('img')).toBeNull();
    expect(root.querySelector('script, b:not(strong), i')).toBeNull();
    expect(root.textContent).toContain('<img src=x onerror="window.hacked=1">');
    expect(root.textContent).toContain('N° : <b>N</b>');
    expect(root.textContent).toContain('<script>window.hacked=1</script>');
    expect((window as { hacked?: number }).hacked).toBeUndefined();
    const notes = root.querySelector('.notes') as HTMLElement;
    expect(notes.textContent).toBe('Notes : Note 1\n<b>Note 2</b>');
    expect(root.textContent).toContain('Ligne A\nLigne B');
  });

  it('draws a data:image logo, fills empty identifiers with a dash and TP always with one', () => {
    const root = sheet('invoice', {
      document: { id: 1, client_id: 3 },
      meta: { company_json: JSON.stringify({ logo: 'data:image/png;base64,AA==', ice: '', tax_id: 'IF-1' }) },
    });
    expect(root.querySelector('img')?.getAttribute('src')).toBe('data:image/png;base64,AA==');
    const cells = [...root.querySelectorAll('table.ids td:not(.label)')].map((td) => td.textContent);
    expect(cells).toEqual(['—', 'IF-1', '—', '—', '—', '—']);
    expect(root.textContent).toContain('Aucune ligne sur cette facture.');
    expect(root.textContent).toContain('Client 3');
    expect(root.textContent).toContain('Votre société');
  });

  it.each([
    ['invoice', 'Remise (10%)', 'Remise', 'Aucune ligne sur cette facture.'],
    ['quote', 'Remise (10%)', 'Remise', 'Aucune ligne sur ce devis.'],
    ['delivery_note', 'Remise (10%)', 'Remise', 'Aucune ligne sur ce bon de livraison.'],
  ] as const)('%s: the discount row only above 0, labelled by its type', (kind, percent, fixed, noLines) => {
    const base = { document: { id: 1, client_id: 1, line_items: JSON.stringify([line('A', 100)]) } };
    const discountLabel = (remise: object | undefined) => {
      const root = sheet(kind, { ...base, remise });
      const label = root.querySelector('.totals .discount td')?.textContent ?? null;
      cleanup();
      return label;
    };
    expect(discountLabel(undefined)).toBeNull();
    expect(discountLabel({ remise_type: 'fixed', remise_value: 0, remise_amount: 0 })).toBeNull();
    expect(discountLabel({ remise_type: 'fixed', remise_value: 5, remise_amount: 5 })).toBe(fixed);
    expect(discountLabel({ remise_type: 'percent', remise_value: 10, remise_amount: 10 })).toBe(percent);
    expect(sheet(kind, { document: { id: 1 } }).textContent).toContain(noLines);
  });

  it('gives the delivery note its signature boxes and the quote its validity line, the invoice neither', () => {
    expect(sheet('delivery_note', { document: { id: 1 } }).querySelectorAll('.sig-box')).toHaveLength(2);
    cleanup();
    const quote = sheet('quote', { document: { id: 1, valid_until: '' } });
    expect(quote.textContent).toContain('Validité : 30 jours après émission.');
    expect(quote.querySelector('.sig-box')).toBeNull();
    cleanup();
    const invoice = sheet('invoice', { document: { id: 1 } });
    expect(invoice.textContent).not.toContain('Validité');
    expect(invoice.querySelector('.sig-box')).toBeNull();
  });
});
