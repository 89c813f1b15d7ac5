import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { Route } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { entityApi } from '../../data/store/entityApi';
import InventoryScreen from './InventoryScreen';
import { renderAt } from '../../testing/renderAt';

// The screen over browser storage (no desktop shell): one supplier and one
// product with 5 in stock.
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
  localStorage.setItem('__vorn_entity_suppliers', JSON.stringify([{ id: 4, name: 'Atlas' }]));
  localStorage.setItem(
    '__vorn_entity_inventory_items',
    JSON.stringify([{ id: 1, name: 'Café', sku: 'CF', quantity: 5, reorder_level: 1, unit_price: 10, supplier_id: 4 }]),
  );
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
      <Route path="/inventory" element={<InventoryScreen />} />
    </>,
  );
}

describe('InventoryScreen', () => {
  it('a double click on Validate moves the stock once, with one movement', async () => {
    mount('/inventory');
    fireEvent.click(await screen.findByRole('button', { name: 'Sortie de stock' }));
    const field = screen.getByLabelText('Quantité') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '2' } });
    const validate = screen.getByRole('button', { name: 'Valider' });
    fireEvent.click(validate);
    fireEvent.click(validate);
    await waitFor(() => expect(document.querySelector('.inv-panel')).toBeNull());
    expect(rows('inventory_items')[0].quantity).toBe(3);
    expect(rows('stock_movements')).toEqual([
      expect.objectContaining({ item_id: 1, quantity_change: -2, movement_type: 'sale' }),
    ]);
  });

  it('without a supplier says so and writes nothing; bad numbers show their texts in red', async () => {
    mount('/inventory?new=1');
    fireEvent.change(await screen.findByLabelText('Nom'), { target: { value: 'Thé' } });
    const form = document.querySelector<HTMLFormElement>('.inv-form form')!;
    fireEvent.change(screen.getByLabelText('Quantité'), { target: { value: '1e3' } });
    fireEvent.submit(form);
    expect(await screen.findByText('Sélectionnez un fournisseur.')).toBeTruthy();
    expect(document.querySelector('.field-error')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Fournisseur' }));
    fireEvent.click(screen.getByRole('option', { name: /Atlas/ }));
    fireEvent.change(screen.getByLabelText("Prix d'achat (Dhs)"), { target: { value: '100000001' } });
    fireEvent.submit(form);
    expect(await screen.findByText('Corrigez les champs en rouge avant de valider.')).toBeTruthy();
    expect([...document.querySelectorAll('.field-error')].map((e) => e.textContent)).toEqual([
      'Quantité invalide (entrez un nombre).',
      "Prix d'achat entre 0 et 100000000.",
    ]);
    expect(rows('inventory_items')).toHaveLength(1);
  });

  it('restock=<id> opens that product restock panel with 1; an unknown id opens nothing', async () => {
    mount('/inventory?restock=1');
    expect(await screen.findByText('Réapprovisionner — Café')).toBeTruthy();
    expect((screen.getByLabelText('Quantité') as HTMLInputElement).value).toBe('1');
    cleanup();
    mount('/inventory?restock=9');
    await screen.findByText('Café');
    expect(document.querySelector('.inv-panel')).toBeNull();
  });

  it('a form open over a stock-out shows the stock it left and, saved for a new price, keeps it', async () => {
    mount('/inventory');
    fireEvent.click(await screen.findByRole('button', { name: 'Modifier' }));
    const quantity = () => document.querySelector<HTMLInputElement>('.inv-form input[name="quantity"]')!;
    expect(quantity().value).toBe('5');
    fireEvent.click(screen.getByRole('button', { name: 'Sortie de stock' }));
    fireEvent.change(document.querySelector('.inv-panel input')!, { target: { value: '2' } });
    fireEvent.click(screen.getByRole('button', { name: 'Valider' }));
    await waitFor(() => expect(quantity().value).toBe('3'));
    fireEvent.change(screen.getByLabelText('Prix unitaire (Dhs)'), { target: { value: '12' } });
    fireEvent.submit(document.querySelector<HTMLFormElement>('.inv-form form')!);
    expect(await screen.findByText('Produit mis à jour avec succès.')).toBeTruthy();
    expect(rows('inventory_items')[0]).toMatchObject({ quantity: 3, unit_price: 12 });
    expect(rows('stock_movements').map((m: { quantity_change: number }) => m.quantity_change)).toEqual([-2]);
  });

  it('a quantity typed in the form is written', async () => {
    mount('/inventory');
    fireEvent.click(await screen.findByRole('button', { name: 'Modifier' }));
    fireEvent.change(document.querySelector('.inv-form input[name="quantity"]')!, { target: { value: '7' } });
    fireEvent.submit(document.querySelector<HTMLFormElement>('.inv-form form')!);
    expect(await screen.findByText('Produit mis à jour avec succès.')).toBeTruthy();
    expect(rows('inventory_items')[0].quantity).toBe(7);
  });

  it('a restock past one billion is refused with the quantity range text, nothing written', async () => {
    const items = rows('inventory_items');
    localStorage.setItem('__vorn_entity_inventory_items', JSON.stringify([{ ...items[0], quantity: 999999999.5 }]));
    mount('/inventory?restock=1');
    await screen.findByText('Réapprovisionner — Café');
    fireEvent.click(screen.getByRole('button', { name: 'Valider' }));
    expect(await screen.findByText('Quantité entre 0 et 1000000000.')).toBeTruthy();
    expect(document.querySelector('.inv-panel')).not.toBeNull();
    expect(rows('inventory_items')[0].quantity).toBe(999999999.5);
    expect(rows('stock_movements')).toEqual([]);
  });

  describe('a shop larger than the first view', () => {
    // 45 products: the first view draws the 40 newest (P45 down to P6); Café is
    // the third product, so it is found only in the whole list.
    beforeEach(() => {
      const products = Array.from({ length: 45 }, (_, i) => ({
        id: i + 1,
        name: i + 1 === 3 ? 'Café' : `P${i + 1}`,
        sku: `S${i + 1}`,
        quantity: i,
        reorder_level: 2,
        unit_price: 1,
        supplier_id: 4,
      }));
      localStorage.setItem('__vorn_entity_inventory_items', JSON.stringify(products));
    });

    /** The whole product list's read, held until the test lets it go (or fails it). */
    function holdWholeList() {
      const read = entityApi.list.bind(entityApi);
      let release!: (failure?: Error) => void;
      const held = new Promise<Error | undefined>((resolve) => (release = resolve));
      vi.spyOn(entityApi, 'list').mockImplementation(async (table) => {
        if (table !== 'inventory_items') return read(table);
        const failure = await held;
        if (failure) throw failure;
        return read(table);
      });
      return release;
    }

    const shownNames = () => [...document.querySelectorAll('.inv-name')].map((cell) => cell.textContent);

    it('shows the newest products at once, as the whole list starts; search and requests wait for all of it', async () => {
      const release = holdWholeList();
      mount('/inventory?restock=3');
      await screen.findByText('P45');
      const firstView = shownNames();
      expect(firstView).toEqual(Array.from({ length: 40 }, (_, i) => `P${45 - i}`));
      expect(document.querySelectorAll('.inv-supplier')[0]!.textContent).toBe('Atlas');
      expect(document.querySelector('.inv-panel')).toBeNull();

      const search = document.querySelector<HTMLInputElement>('input[name="inv-search"]')!;
      fireEvent.change(search, { target: { value: 'cafe' } });
      expect(document.querySelector('[data-screen="inventory"] .spinner')).not.toBeNull();
      expect(shownNames()).toEqual([]);
      expect(screen.queryByText('Aucun produit à afficher.')).toBeNull();

      release();
      await waitFor(() => expect(shownNames()).toEqual(['Café']));
      expect(await screen.findByText('Réapprovisionner — Café')).toBeTruthy();
      fireEvent.change(search, { target: { value: '' } });
      expect(shownNames()).toHaveLength(45);
      expect(shownNames().slice(0, 40)).toEqual(firstView);
    });

    it('a failed read of the whole list shows no product, and the form open meanwhile keeps what was typed', async () => {
      const release = holdWholeList();
      const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      mount('/inventory');
      await screen.findByText('P45');
      fireEvent.click(screen.getAllByRole('button', { name: 'Modifier' })[0]!);
      fireEvent.change(screen.getByLabelText('Nom'), { target: { value: 'P45 bis' } });

      release(new Error('disk I/O error'));
      expect(await screen.findByText('Aucun produit à afficher.')).toBeTruthy();
      expect(logged).toHaveBeenCalledWith('[VORN] list failed', expect.any(Error));
      expect((screen.getByLabelText('Nom') as HTMLInputElement).value).toBe('P45 bis');
      expect(rows('inventory_items')).toHaveLength(45);
      expect(rows('inventory_items')[44].name).toBe('P45');
    });

    it('after a write the whole list is read again, the rows shown kept meanwhile', async () => {
      mount('/inventory');
      await waitFor(() => expect(shownNames()).toHaveLength(45));
      const release = holdWholeList();
      fireEvent.click(screen.getAllByRole('button', { name: 'Réapprovisionner' })[44]!);
      fireEvent.change(document.querySelector('.inv-panel input')!, { target: { value: '2' } });
      fireEvent.click(screen.getByRole('button', { name: 'Valider' }));
      await waitFor(() => expect(document.querySelector('.inv-panel')).toBeNull());
      expect(shownNames()).toHaveLength(45);
      release();
      // The oldest product, last row, had none in stock.
      await waitFor(() => expect(document.querySelectorAll('.inv-qty')[44]!.textContent).toContain('2'));
      expect(shownNames()).toHaveLength(45);
    });
  });
});
