import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { blankRow, rowWithItem } from '../rules/documentEditor';
import { quoteSave } from '../rules/quotes';
import { entityApi } from '../store/entityApi';
import { saveDocument } from './documents';
import { deleteQuote } from './quotes';

describe.each(adapterEnvironments)('quotes: $name', (env) => {
  beforeEach(async () => {
    env.setUp();
    await entityApi.create('clients', { name: 'Amal' });
    await entityApi.create('inventory_items', { name: 'Café', quantity: 1, unit_price: 12, purchase_price: 8 });
  });
  afterEach(() => env.tearDown());

  const save = () =>
    saveDocument(
      quoteSave({
        number: 'DEV-2026-001',
        proposedNumber: 'DEV-2026-001',
        clientId: 1,
        issueDate: '2026-06-01',
        validUntil: '2026-07-01',
        status: 'accepted',
        rows: [rowWithItem({ ...blankRow(), quantity: 5 }, { id: 1, name: 'Café', unit_price: 12, purchase_price: 8 })],
        discount: 0,
        vatRate: 0,
      }),
    );

  it('saves header, meta and discount with lines free of purchase prices, the stock untouched', async () => {
    const stock = env.rowsOf('inventory_items');
    const quote = await save();
    const [line] = JSON.parse(String(env.rowsOf('quotes')[0].line_items)) as Array<Record<string, unknown>>;
    expect(line).not.toHaveProperty('article_purchase_price');
    expect(line.quantity).toBe(5);
    expect(env.rowsOf('quote_meta').map((m) => m.quote_id)).toEqual([quote.id]);
    expect(env.rowsOf('quote_remise').map((m) => m.quote_id)).toEqual([quote.id]);
    expect(env.rowsOf('inventory_items')).toEqual(stock);
    expect(env.rowsOf('stock_movements')).toEqual([]);
  });

  it('a failing discount row leaves no quote behind', async () => {
    env.failNextWrite('quote_remise', 'disk full');
    await expect(save()).rejects.toThrow('disk full');
    expect(env.rowsOf('quotes')).toEqual([]);
    expect(env.rowsOf('quote_meta')).toEqual([]);
  });

  it('deleting removes the quote, its meta and its discount row, nothing else', async () => {
    const kept = await save();
    const gone = await save();
    await deleteQuote(gone.id);
    expect(env.rowsOf('quotes').map((q) => q.id)).toEqual([kept.id]);
    expect(env.rowsOf('quote_meta').map((m) => m.quote_id)).toEqual([kept.id]);
    expect(env.rowsOf('quote_remise').map((m) => m.quote_id)).toEqual([kept.id]);
    expect(env.rowsOf('clients')).toHaveLength(1);
  });
});
