import { describe, expect, it } from 'vitest';
import { productCounts, searchSuppliers, visibleSuppliers } from './suppliers';

const rows = [
  { id: 1, name: 'La Banque' },
  { id: 2, name: ' garantie ! ' },
  { id: 3, name: 'Retourné au client' },
  { id: 4, name: 'Inconnue' },
  {
    id: 12,
    name: 'Atlas Distribution',
    contact_person: 'Karim Alami',
    email: 'ventes@atlas.ma',
    phone: '0522 06 11 00',
  },
  { id: '9', name: 'Sud Café', contact_person: null, email: null, phone: '0661 12 34 56' },
  { id: 10, name: 'Retourne au client', phone: '05 22' },
];

describe('visibleSuppliers', () => {
  it('leaves out the cheque counterparties, keeps Inconnue and look-alikes, highest id first', () => {
    expect(visibleSuppliers(rows).map((r) => r.id)).toEqual([12, 10, '9', 4]);
    expect(visibleSuppliers(null)).toEqual([]);
  });
});

describe('searchSuppliers', () => {
  const shown = visibleSuppliers(rows);
  it.each([
    ['', [12, 10, '9', 4]],
    ['06', [12, '9']], // a phone holding 06
    ['KARIM', [12]], // part of a contact person, any case
    ['@atlas', [12]],
    ['café', ['9']],
    ['cafe', []], // accents are not folded here
    [' ', [12, 10, '9']], // not trimmed: only names or fields holding a blank
    ['zzz', []],
  ])('%j → %j', (query, ids) => {
    expect(searchSuppliers(shown, query).map((r) => r.id)).toEqual(ids);
  });
});

describe('productCounts', () => {
  it('counts products per supplier id read as a number, skipping those without one', () => {
    const counts = productCounts([
      { supplier_id: 12 },
      { supplier_id: '12' },
      { supplier_id: 4 },
      { supplier_id: null },
      { supplier_id: '' },
      { supplier_id: 'x' },
      {},
    ]);
    expect([...counts]).toEqual([
      [12, 2],
      [4, 1],
    ]);
  });

  it('adds up counts per stored value, an id held as a number and as its text being one supplier', () => {
    const counts = productCounts([
      { supplier_id: 12, count: 3 },
      { supplier_id: '12', count: 2 },
      { supplier_id: null, count: 40 },
      { supplier_id: 4, count: 1 },
    ]);
    expect([...counts]).toEqual([
      [12, 5],
      [4, 1],
    ]);
  });
});
