import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { PopupProvider } from '../../shell/frame/popups';
import { CartProvider, useCart } from './cart';
import Catalogue from './Catalogue';
import CartScreen from './CartScreen';

// The catalogue and the cart over browser storage (no desktop shell), around
// one cart provider; a probe prints what the cart holds.

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  localStorage.setItem(
    '__vorn_entity_inventory_items',
    JSON.stringify([
      { id: 1, name: 'Café', sku: 'CF', quantity: 5, reorder_level: 1, unit_price: 12.5 },
      { id: 2, name: 'Thé', sku: null, quantity: 1, reorder_level: 2, unit_price: 4 },
      { id: 3, name: 'Sucre', sku: 'SU', quantity: 0, reorder_level: 0, unit_price: 7 },
    ]),
  );
});
afterEach(() => {
  vi.useRealTimers();
  cleanup();
  localStorage.clear();
});

function Probe() {
  const cart = useCart();
  return (
    <output data-testid="cart">{JSON.stringify({ lines: cart.lines, count: cart.count, total: cart.total })}</output>
  );
}
const held = () => JSON.parse(screen.getByTestId('cart').textContent!);

function mount(address: string) {
  return render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter initialEntries={[address]}>
          <CartProvider>
            <Routes>
              <Route path="/products" element={<Catalogue />} />
              <Route path="/cart" element={<CartScreen />} />
            </Routes>
            <Probe />
          </CartProvider>
        </MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
}

const addButton = (name: string) =>
  screen.getByText(name).closest('.cat-card')!.querySelector<HTMLButtonElement>('button.cat-add')!;

describe('Catalogue', () => {
  it('shows the products with stock, newest first, with an amber pill at the threshold', async () => {
    mount('/products');
    await screen.findByText('Café');
    expect([...document.querySelectorAll('.cat-name')].map((n) => n.textContent)).toEqual(['Thé', 'Café']);
    const pills = [...document.querySelectorAll('.cat-card [data-tone]')].map((p) => p.getAttribute('data-tone'));
    expect(pills).toEqual(['warn', 'ok']);
    expect(document.querySelector('.cart-link')!.textContent).toBe('Panier (0)');
  });

  it('each click adds one; the mark ends 1500 ms after the first click of a series', async () => {
    mount('/products');
    await screen.findByText('Café');
    vi.useFakeTimers();
    fireEvent.click(addButton('Café'));
    expect(addButton('Café').textContent).toBe('Ajouté');
    act(() => vi.advanceTimersByTime(1000));
    fireEvent.click(addButton('Café'));
    fireEvent.click(addButton('Café'));
    act(() => vi.advanceTimersByTime(499));
    expect(addButton('Café').textContent).toBe('Ajouté');
    act(() => vi.advanceTimersByTime(1));
    expect(addButton('Café').textContent).toBe('Ajouter au panier');
    // Adding checks no stock: Thé has 1, the cart may hold 2.
    fireEvent.click(addButton('Thé'));
    fireEvent.click(addButton('Thé'));
    expect(held().lines).toEqual([
      { id: 1, name: 'Café', unit_price: 12.5, quantity: 3 },
      { id: 2, name: 'Thé', unit_price: 4, quantity: 2 },
    ]);
    expect(held().count).toBe(5);
    expect(document.querySelector('.cart-link')!.textContent).toBe('Panier (5)');
  });

  it('says when no product is on sale, and when the search keeps none', async () => {
    mount('/products');
    await screen.findByText('Café');
    fireEvent.change(screen.getByLabelText('Rechercher un produit'), { target: { value: 'sucre' } });
    expect(document.querySelector('.cat-none-match')!.textContent).toBe(
      'Aucun produit ne correspond à votre recherche.',
    );
    cleanup();
    localStorage.setItem('__vorn_entity_inventory_items', '{not json');
    mount('/products');
    expect((await screen.findByText(/Aucun produit disponible/)).textContent).toBe(
      'Aucun produit disponible à la vente pour le moment.',
    );
  });
});

describe('Cart screen', () => {
  async function withCafe() {
    mount('/products');
    await screen.findByText('Café');
    fireEvent.click(addButton('Café'));
    fireEvent.click(addButton('Thé'));
    fireEvent.click(screen.getByText('Panier (2)'));
    await screen.findByText('Votre sélection de produits');
  }
  const qty = () => document.querySelector<HTMLInputElement>('.cart-line input[name="cart-qty"]')!;

  it('the minus at 1 leaves 1; the field goes through setQty; the bin removes the line', async () => {
    await withCafe();
    fireEvent.click(document.querySelector('.cart-decrease')!);
    expect(held().lines[0].quantity).toBe(1);
    fireEvent.click(document.querySelector('.cart-increase')!);
    expect(held().lines[0].quantity).toBe(2);
    for (const [typed, expected] of [
      ['', 1],
      ['-2', 1],
      ['0', 1],
      ['2.5', 2.5],
    ] as const) {
      fireEvent.change(qty(), { target: { value: typed } });
      expect(held().lines[0].quantity, typed).toBe(expected);
    }
    expect(document.querySelector('.cart-total-label')!.textContent).toBe('Total (\u20663,5\u2069 produits)');
    expect(document.querySelector('.cart-total')!.textContent).toBe('\u206635,25 Dhs\u2069');
    fireEvent.click(document.querySelector('.cart-remove')!);
    expect(held().lines.map((l: { name: string }) => l.name)).toEqual(['Thé']);
  });

  it('empties at once without asking, and then shows the empty card without the clear button', async () => {
    await withCafe();
    fireEvent.click(screen.getByText('Vider le panier'));
    expect(held()).toEqual({ lines: [], count: 0, total: 0 });
    expect(screen.getByText('Votre panier est vide')).toBeTruthy();
    expect(screen.queryByText('Vider le panier')).toBeNull();
  });
});

describe('useCart', () => {
  it('outside a provider says so', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useCart doit être utilisé dans un CartProvider');
  });
});
