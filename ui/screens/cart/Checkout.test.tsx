import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useEffect } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { I18nProvider } from '../../i18n/I18nProvider';
import { PopupProvider } from '../../shell/frame/popups';
import { CartProvider, useCart } from './cart';
import Checkout from './Checkout';

// The checkout over browser storage (no desktop shell): Café (5 in stock,
// 12.50, bought 8) and one client; the cart is filled before the screen opens.

const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');
const year = new Date().getFullYear();

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  localStorage.setItem('__vorn_entity_clients', JSON.stringify([{ id: 1, name: 'Amal', email: 'amal@x.ma' }]));
  localStorage.setItem(
    '__vorn_entity_inventory_items',
    JSON.stringify([{ id: 1, name: 'Café', quantity: 5, reorder_level: 1, unit_price: 12.5, purchase_price: 8 }]),
  );
  localStorage.setItem(
    '__vorn_entity_delivery_notes',
    JSON.stringify([{ id: 1, delivery_number: 'BL-2025-007', client_id: 1, status: 'draft', line_items: '[]' }]),
  );
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

function Fill({ quantity }: { quantity: number }) {
  const cart = useCart();
  useEffect(() => {
    if (quantity > 0) cart.add({ id: 1, name: 'Café', unit_price: 12.5 }, quantity);
    // Once, before the screen is used.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return <output data-testid="count">{cart.count}</output>;
}

async function mount(quantity: number) {
  render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter initialEntries={['/checkout']}>
          <CartProvider>
            <Fill quantity={quantity} />
            <Routes>
              <Route path="/checkout" element={<Checkout />} />
            </Routes>
          </CartProvider>
        </MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
  if (quantity > 0)
    await waitFor(() =>
      expect((document.querySelector('input[name="number"]') as HTMLInputElement | null)?.value).toBe(`BL-${year}-008`),
    );
}

const toastTexts = () => [...document.querySelectorAll('[data-toast-id]')].map((t) => t.textContent);
const submit = () => fireEvent.submit(document.querySelector('form')!);
const choose = () => {
  fireEvent.click(document.querySelector('.ck-client button[aria-haspopup]')!);
  fireEvent.click(screen.getByRole('option', { name: /Amal/ }));
};

describe('Checkout', () => {
  it('with an empty cart shows only the empty card', async () => {
    await mount(0);
    expect(screen.getByText('Votre panier est vide.')).toBeTruthy();
    expect(document.querySelector('form')).toBeNull();
  });

  it('without a client says so; above the stock gives the stock message and writes nothing', async () => {
    await mount(6);
    submit();
    expect(toastTexts()).toEqual(['Sélectionnez un client pour le bon de livraison.']);
    choose();
    await act(async () => submit());
    await waitFor(() =>
      expect(toastTexts()).toContain(
        'Stock insuffisant pour :\n• \u2068Café\u2069 : demandé 6, disponible 5\n\nRéduisez la quantité au stock disponible pour enregistrer.',
      ),
    );
    expect(rows('delivery_notes')).toHaveLength(1);
    expect(rows('stock_movements')).toEqual([]);
    expect(screen.getByTestId('count').textContent).toBe('6');
    expect((screen.getByRole('button', { name: 'Créer le bon de livraison' }) as HTMLButtonElement).disabled).toBe(
      false,
    );
  });

  it('a date that is no calendar day is refused with the save error, nothing written, the cart kept', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await mount(2);
    choose();
    fireEvent.change(document.querySelector('input[name="issue_date"]')!, { target: { value: '' } });
    await act(async () => submit());
    await waitFor(() => expect(toastTexts()).toContain("Erreur lors de l'enregistrement de la commande."));
    expect(console.error).toHaveBeenCalledWith('[VORN] checkout failed', expect.any(Error));
    expect(rows('delivery_notes')).toHaveLength(1);
    expect(screen.getByTestId('count').textContent).toBe('2');
  });

  it('a sale shows its confirmation with the stored number and the rounded total, and empties the cart', async () => {
    await mount(2);
    choose();
    await act(async () => submit());
    await screen.findByText('Bon de livraison créé avec succès');
    expect(document.querySelector('.ck-confirmed-msg')!.textContent).toBe(
      `Le bon de livraison \u2066BL-${year}-008\u2069 a été créé pour un total de \u206625,00 Dhs\u2069.`,
    );
    expect(document.querySelector('.ck-view-note')!.getAttribute('href')).toBe('/bons-livraison/2');
    expect(screen.getByTestId('count').textContent).toBe('0');
    expect(rows('inventory_items')[0].quantity).toBe(3);
    expect(rows('delivery_notes')[1]).toMatchObject({ delivery_number: `BL-${year}-008`, status: 'delivered' });
  });
});
