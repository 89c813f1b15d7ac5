import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { entityApi } from '../../data/store/entityApi';
import { invoiceEditorKind } from './editorKind';

const lines = JSON.stringify([{ description: 'Café', quantity: 2, unit_price: 10, amount: 20, article_id: 1 }]);

describe.each(adapterEnvironments)('the invoice editor made from a note: $name', (env) => {
  beforeEach(async () => {
    env.setUp();
    await entityApi.create('clients', { name: 'Amal' });
    await entityApi.create('clients', { name: 'Badr' });
    for (const [client_id, status, remise, rate] of [
      [1, 'delivered', 5, 20],
      [2, 'delivered', 7, 10],
      [1, 'draft', 0, 20],
    ] as const) {
      const note = await entityApi.create('delivery_notes', {
        delivery_number: `BL-${client_id}`,
        client_id,
        status,
        line_items: lines,
      });
      await entityApi.create('delivery_note_remise', { delivery_note_id: note.id, remise_value: remise });
      await entityApi.create('delivery_note_meta', {
        delivery_note_id: note.id,
        company_json: JSON.stringify({ tva_rate: rate, logo: 'data:image/png;base64,AAAA' }),
      });
    }
  });
  afterEach(() => env.tearDown());

  it.each([
    ['a delivered note', 2, { id: 2, number: 'BL-2', clientId: 2, discount: 7, vatRate: 10 }],
    ['the first delivered note', 1, { id: 1, number: 'BL-1', clientId: 1, discount: 5, vatRate: 20 }],
    ['a draft note', 3, null],
    ['a missing note', 99, null],
    ['no note', undefined, null],
  ])('%s gives its own lines, discount and rate, reading only its rows', async (_, id, expected) => {
    const before = env.statements().length;
    const made = await invoiceEditorKind.note!.load(id);
    if (expected === null) expect(made).toBeNull();
    else expect(made).toMatchObject({ ...expected, rows: [expect.objectContaining({ quantity: 2 })] });
    for (const q of env.statements().slice(before)) expect(q).toMatch(/ WHERE "(id|delivery_note_id)" IN \(\$1\)/);
  });
});
