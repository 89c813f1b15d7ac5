import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  chequeRemaining,
  chequeStatusOver,
  chequeTiles,
  isChequeCovered,
  quickClientError,
  searchCheques,
  versementAmount,
} from './cheques';

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Africa/Casablanca';
});
afterAll(() => {
  process.env.TZ = zone;
});

const versements = (...amounts: number[]) => amounts.map((amount) => ({ cheque_id: 7, amount }));

describe('chequeStatusOver', () => {
  // old status × covered, on a cheque of 100; the status the cheque ends with.
  it.each([
    ['en attente', [100], 'encaissé'],
    ['en attente', [99.99], 'en attente'],
    ['encaissé', [100], 'encaissé'],
    ['encaissé', [40], 'en attente'],
    ['encaissé', [], 'en attente'],
    ['rejeté', [40], 'rejeté'],
    ['rejeté', [60, 40], 'encaissé'],
    ['annulé', [10], 'annulé'], // a status the shop never wrote stays
    ['annulé', [120], 'encaissé'],
  ])('%s with versements %j → %s', (status, amounts, next) => {
    expect(chequeStatusOver({ id: 7, amount: 100, status }, versements(...amounts))).toBe(next);
  });

  it.each([0, -5, 'n/a', null])('a cheque of %j keeps its status whatever was paid', (amount) => {
    for (const status of ['en attente', 'encaissé', 'rejeté'])
      expect(chequeStatusOver({ id: 7, amount, status }, versements(10))).toBe(status);
  });
});

describe('covered and remaining, in cents', () => {
  it('10.10 + 20.20 + 30.30 covers 60.60 and leaves 0', () => {
    const cheque = { id: 7, amount: 60.6 };
    expect(10.1 + 20.2 + 30.3 >= 60.6).toBe(false); // the binary sum falls short
    expect(isChequeCovered(cheque, versements(10.1, 20.2, 30.3))).toBe(true);
    expect(chequeRemaining(cheque, versements(10.1, 20.2, 30.3))).toBe(0);
    expect(chequeStatusOver({ ...cheque, status: 'en attente' }, versements(10.1, 20.2, 30.3))).toBe('encaissé');
  });

  it.each([
    [1000, [400], 600],
    [1000, [400, 600], 0],
    [1000, [700, 700], 0], // never below 0
    [0.3, [0.1], 0.2],
    [100, [], 100],
  ])('a cheque of %j with %j leaves %j', (amount, amounts, remaining) => {
    expect(chequeRemaining({ id: 7, amount }, versements(...amounts))).toBe(remaining);
  });
});

describe('versementAmount', () => {
  it.each([
    ['', 600, { error: 'invalid' }],
    ['0', 600, { error: 'invalid' }],
    ['-5', 600, { error: 'invalid' }],
    ['abc', 600, { error: 'invalid' }],
    ['0.001', 600, { error: 'invalid' }], // less than a cent
    ['400', 1000, { amount: 400 }],
    ['600', 600, { amount: 600 }],
    ['600.0005', 600, { amount: 600 }], // within the tolerance, stored to the cent
    ['600.001', 600, { amount: 600 }],
    ['600.01', 600, { error: 'exceeds' }],
    ['0.01', 0, { error: 'exceeds' }],
  ])('%j on %j left → %j', (typed, remaining, outcome) => {
    expect(versementAmount(typed, remaining)).toEqual(outcome);
  });
});

describe('searchCheques', () => {
  const clients = [
    { id: 1, name: 'Amina Alaoui' },
    { id: 2, name: 'Karim' },
  ];
  const suppliers = [{ id: 3, name: 'La Banque' }];
  const cheques = [
    { id: 1, client_id: 1, supplier_id: 3, cheque_number: 'AB-100', status: 'en attente', date: '2024-03-01' },
    { id: 5, client_id: 2, supplier_id: 9, cheque_number: 'Z9', status: 'Encaissé', date: '2025-01-02' },
    { id: 3, client_id: 44, supplier_id: 3, cheque_number: 'c-7', status: 'rejeté', date: '2025-06-30' },
  ];
  it.each([
    ['', [5, 3, 1]],
    ['ab-1', [1]],
    ['ENCAISS', [5]],
    ['2025', [5, 3]],
    ['amina', [1]],
    ['banque', [3, 1]],
    ['nobody', []],
  ])('%j lists %j', (search, ids) => {
    expect(searchCheques(cheques, search, clients, suppliers).map((c) => c.id)).toEqual(ids);
  });
});

it('chequeTiles sums by exact status, in cents', () => {
  expect(
    chequeTiles([
      { amount: 10.1, status: 'en attente' },
      { amount: 20.2, status: 'en attente' },
      { amount: 5, status: 'Encaissé' },
      { amount: 7, status: 'encaissé' },
      { amount: 'x', status: 'rejeté' },
      { amount: 3, status: 'rejeté' },
    ]),
  ).toEqual({ total: 45.3, pending: 30.3, encashed: 7, rejected: 3 });
});

describe('quickClientError', () => {
  const clients = [{ name: 'Amina', email: 'amina@shop.ma' }, { name: 'Karim' }];
  it.each([
    [{ name: '  ', email: '' }, 'name_required'],
    [{ name: 'Sara', email: 'sara@shop' }, 'email_invalid'],
    [{ name: 'Sara', email: 'sara shop@x.ma' }, 'email_invalid'],
    [{ name: 'Sara', email: 'a@b.ma x' }, 'email_invalid'],
    [{ name: ' aMINA ', email: '' }, 'exists'],
    [{ name: 'Sara', email: ' AMINA@shop.ma ' }, 'exists'],
    [{ name: 'Sara', email: ' sara@shop.ma ' }, undefined],
    [{ name: 'Sara', email: '' }, undefined],
  ])('%j → %j', (form, error) => {
    expect(quickClientError(form, clients)).toBe(error);
  });
});
