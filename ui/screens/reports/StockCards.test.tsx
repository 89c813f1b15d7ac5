import { cleanup, render, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import type { ProductReportRow } from './reportModel';
import { FIRST_GROUPS, GROUPS_PER_STEP, PRODUCT_ROWS_PER_GROUP, ProductTable } from './StockCards';

afterEach(cleanup);

/** Text without the isolates around figures. */
const bare = (text: string | null) => (text ?? '').replace(/[\u2066-\u2069]/g, '');

const row = (id: number): ProductReportRow => ({
  item: {
    id,
    name: `Produit ${id}`,
    sku: `SKU-${id}`,
    quantity: id % 5,
    reorder_level: 2,
    unit_price: 10,
    supplier_id: null,
    purchase_price: null,
  },
  stockValue: (id % 5) * 10,
  inQty: id,
  outQty: 0,
  low: id % 5 <= 2,
});

describe('ProductTable', () => {
  it.each([0, 1, PRODUCT_ROWS_PER_GROUP, 2 * PRODUCT_ROWS_PER_GROUP + 1])(
    'shows every one of %i rows once, in the given order, in groups of at most a hundred',
    async (count) => {
      // Stored order is not id order: the table keeps the order it is given.
      const rows = Array.from({ length: count }, (_, i) => row(count - i));
      const { container } = render(
        <I18nProvider>
          <ProductTable rows={rows} state="ready" moves="ready" held={false} />
        </I18nProvider>,
      );
      await waitFor(() => expect(container.querySelectorAll('.rc-product-table tbody[aria-hidden]')).toHaveLength(0));
      const shown = [...container.querySelectorAll('.rc-product-table tbody tr')].map((tr) =>
        Number(tr.getAttribute('data-item')),
      );
      expect(shown).toEqual(rows.map((r) => r.item.id));
      const groups = [...container.querySelectorAll('.rc-product-table tbody')];
      expect(groups).toHaveLength(Math.ceil(count / PRODUCT_ROWS_PER_GROUP));
      for (const group of groups)
        expect(group.querySelectorAll('tr').length).toBeLessThanOrEqual(PRODUCT_ROWS_PER_GROUP);
      if (count > 0) {
        const first = container.querySelector('.rc-product-table tbody tr');
        expect([...first!.querySelectorAll('td')].map((td) => bare(td.textContent))).toEqual([
          `Produit ${count}SKU-${count}`,
          '—',
          String(count % 5),
          String(count),
          '0',
          expect.stringContaining('Dhs'),
        ]);
      }
    },
  );

  it('while the figures are to come draws only its first groups; the others keep their place, then come', async () => {
    const count = (FIRST_GROUPS + 2 * GROUPS_PER_STEP) * PRODUCT_ROWS_PER_GROUP + 7;
    const rows = Array.from({ length: count }, (_, i) => row(i + 1));
    const table = (held: boolean) => (
      <I18nProvider>
        <ProductTable rows={rows} state="ready" moves="ready" held={held} />
      </I18nProvider>
    );
    const { container, rerender } = render(table(true));
    const drawnRows = () => container.querySelectorAll('.rc-product-table tbody tr[data-item]').length;
    const groups = () => [...container.querySelectorAll<HTMLElement>('.rc-product-table tbody')];
    // Nothing more comes while held, whatever the wait.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(drawnRows()).toBe(FIRST_GROUPS * PRODUCT_ROWS_PER_GROUP);
    expect(groups()).toHaveLength(Math.ceil(count / PRODUCT_ROWS_PER_GROUP));
    expect(groups()[FIRST_GROUPS].style.height).toBe(`${PRODUCT_ROWS_PER_GROUP * 54.5}px`);
    expect(groups().at(-1)!.style.height).toBe(`${7 * 54.5 - 1}px`);

    rerender(table(false));
    // Thousands of rows drawn in the test's DOM: slow on a loaded machine.
    await waitFor(() => expect(drawnRows()).toBe(count), { timeout: 50_000 });
    expect(container.querySelectorAll('.rc-product-table tbody[aria-hidden]')).toHaveLength(0);
  }, 60_000);
});
