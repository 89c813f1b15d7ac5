import { describe, expect, it } from 'vitest';
import { blankRow, rowWithItem } from './documentEditor';
import { expiringQuotes, proposedValidUntil, quoteSave } from './quotes';

describe('quotes', () => {
  it('lists pending quotes due today or before as expiring, earliest first; not accepted ones nor undated ones', () => {
    const quotes = [
      { id: 1, status: 'pending', valid_until: '2026-06-01' },
      { id: 2, status: 'accepted', valid_until: '2026-06-01' },
      { id: 3, status: 'pending', valid_until: '2026-05-03' },
      { id: 4, status: 'pending', valid_until: '2026-06-02' },
      { id: 5, status: 'pending', valid_until: '' },
      { id: 6, status: 'pending', valid_until: null },
    ];
    expect(expiringQuotes(quotes, '2026-06-01').map((q) => q.id)).toEqual([3, 1]);
  });

  it('proposes the UTC date of 30 local days ahead', () => {
    // 2026-06-01 02:00 in Tokyo is still 31 May in UTC.
    expect(proposedValidUntil(new Date('2026-05-31T17:00:00Z'))).toBe('2026-06-30');
  });

  it('stores lines with a product only, without the purchase price', () => {
    const item = { id: 4, name: 'Café', unit_price: 12, purchase_price: 8 };
    const save = quoteSave({
      number: 'DEV-2026-001',
      proposedNumber: 'DEV-2026-001',
      clientId: 1,
      issueDate: '2026-06-01',
      validUntil: '2026-07-01',
      status: 'pending',
      rows: [rowWithItem({ ...blankRow(), quantity: 2 }, item), blankRow()],
      discount: 4,
      vatRate: 20,
    });
    expect(JSON.parse(String(save.header.line_items))).toEqual([
      { description: 'Café', quantity: 2, unit_price: 12, amount: 24, article_id: 4, article_name: 'Café' },
    ]);
    expect(save.header).toMatchObject({ valid_until: '2026-07-01', status: 'pending', total_amount: 24 });
  });
});
