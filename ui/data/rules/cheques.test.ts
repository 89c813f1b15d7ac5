import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chequeDueDate, chequePaidSum, clientChequeDebt, clientRemaining, isChequeDue } from './cheques';

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Africa/Casablanca';
});
afterAll(() => {
  process.env.TZ = zone;
});

const payments = [
  { cheque_id: 1, amount: 300 },
  { cheque_id: '1', amount: 200 },
  { cheque_id: 2, amount: 10.1 },
  { cheque_id: 2, amount: 20.2 },
  { cheque_id: 2, amount: 30.3 },
  { cheque_id: 3, amount: 'n/a' },
  { cheque_id: null, amount: 99 },
  { amount: 77 },
];

describe('chequePaidSum', () => {
  it.each([
    [1, 500],
    ['1', 500],
    [2, 60.6],
    [3, 0],
    [4, 0],
    [null, 0], // a missing id matches nothing, not the payments without a cheque
    [undefined, 0],
  ])('cheque %j has %s paid', (id, paid) => {
    expect(chequePaidSum(id, payments)).toBe(paid);
  });

  it('reads a missing list as no payment', () => {
    expect(chequePaidSum(1, null)).toBe(0);
  });
});

describe('clientChequeDebt and clientRemaining', () => {
  it.each([
    ['pending 1000 with 500 paid', [{ id: 1, client_id: 7, amount: 1000, status: 'en attente' }], 500],
    ['once cashed, nothing', [{ id: 1, client_id: 7, amount: 1000, status: 'encaissé' }], 0],
    ['rejected, nothing', [{ id: 1, client_id: 7, amount: 1000, status: 'rejeté' }], 0],
    ['"En attente" with a capital still counts', [{ id: 1, client_id: 7, amount: 1000, status: 'En attente' }], 500],
    [
      '60.60 paid 10.10 + 20.20 + 30.30 owes exactly 0',
      [{ id: 2, client_id: 7, amount: 60.6, status: 'en attente' }],
      0,
    ],
    ['an overpaid cheque counts 0', [{ id: 1, client_id: 7, amount: 400, status: 'en attente' }], 0],
    ["another client's cheque", [{ id: 1, client_id: 8, amount: 1000, status: 'en attente' }], 0],
    ['an amount that is no number', [{ id: 5, client_id: 7, amount: 'x', status: 'en attente' }], 0],
    [
      'several pending cheques',
      [
        { id: 1, client_id: 7, amount: 1000, status: 'en attente' },
        { id: 6, client_id: '7', amount: 0.1, status: 'en attente' },
        { id: 7, client_id: 7, amount: 0.2, status: 'en attente' },
        null,
      ],
      500.3,
    ],
  ])('%s', (_name, cheques, debt) => {
    expect(clientChequeDebt(7, cheques, payments)).toBe(debt);
  });

  it('a client without an id owes nothing on cheques without a client', () => {
    expect(clientChequeDebt(undefined, [{ id: 9, amount: 50, status: 'en attente' }], [])).toBe(0);
  });

  it.each([
    ['overpaid 100/150 with a pending cheque of 40', { id: 1, total_amount: 100, paid_amount: 150 }, 40],
    ['owing 100 - 30 and the cheque', { id: 1, total_amount: 100, paid_amount: 30 }, 110],
    ['in cents: 0.3 - (0.1 + 0.2) and the cheque', { id: 1, total_amount: 0.3, paid_amount: 0.1 + 0.2 }, 40],
    ['fields that are no numbers', { id: 1, total_amount: null, paid_amount: 'x' }, 40],
    ['no client', null, 0],
  ])('clientRemaining: %s', (_name, client, balance) => {
    const cheques = [{ id: 20, client_id: 1, amount: 40, status: 'en attente' }];
    expect(clientRemaining(client, cheques, [])).toBe(balance);
  });
});

describe('chequeDueDate', () => {
  it.each([
    ['2025-01-31', 30, '2025-03-02'], // 2025 is not a leap year
    ['2024-01-31', 30, '2024-03-01'],
    ['2025-12-20', 15, '2026-01-04'],
    ['2025-01-31', 1.9, '2025-02-01'], // whole days only
    ['2025-01-31', '10', '2025-02-10'],
    // Across the spring change of the clocks (Casablanca drops to UTC on 23 February
    // 2025): adding 5 × 24 hours to local midnight would land on the 24th.
    ['2025-02-20', 5, '2025-02-25'],
    ['2025-04-04', 5, '2025-04-09'], // and back to UTC+1 on 6 April
    ['0025-01-05', 1, '0025-01-06'],
    ['2025-01-31', 0, undefined],
    ['2025-01-31', -3, undefined],
    ['2025-01-31', undefined, undefined],
    ['2025-01-31', 'abc', undefined],
    ['2025-01-31', Infinity, undefined],
    ['2025-01-31', 1e20, undefined],
    ['', 30, undefined],
    [null, 30, undefined],
    ['2025-02-30', 1, undefined], // no such day
    ['31/01/2025', 1, undefined],
  ])('%j + %j days = %j', (date, delay, due) => {
    expect(chequeDueDate({ date, payment_delay_days: delay })).toBe(due);
  });

  it('has none for a missing cheque', () => {
    expect(chequeDueDate(undefined)).toBeUndefined();
  });
});

describe('isChequeDue', () => {
  const cheque = { date: '2025-01-31', payment_delay_days: 30, status: 'en attente' };
  it.each([
    // Casablanca is on UTC during Ramadan 2025: 2 March begins at 00:00 UTC.
    ['the day before', cheque, '2025-03-01T23:59:59Z', false],
    ['from the first minute of its local day', cheque, '2025-03-02T00:00:00Z', true],
    ['all day long', cheque, '2025-03-02T23:59:00Z', true],
    // On UTC+1 in May: 31 May begins at 23:00 UTC the day before.
    ['in May, the evening before', { ...cheque, date: '2025-05-01' }, '2025-05-30T22:59:00Z', false],
    ['in May, local midnight', { ...cheque, date: '2025-05-01' }, '2025-05-30T23:00:00Z', true],
    ['later on', cheque, '2026-01-01T12:00:00Z', true],
    ['cashed', { ...cheque, status: 'encaissé' }, '2026-01-01T12:00:00Z', false],
    ['"En attente" with a capital is never due', { ...cheque, status: 'En attente' }, '2026-01-01T12:00:00Z', false],
    ['without a delay', { ...cheque, payment_delay_days: 0 }, '2026-01-01T12:00:00Z', false],
    ['without a date', { ...cheque, date: null }, '2026-01-01T12:00:00Z', false],
    // 2025-02-25 begins at 00:00 UTC once the clocks went back.
    [
      'due across the change of the clocks',
      { ...cheque, date: '2025-02-20', payment_delay_days: 5 },
      '2025-02-25T00:00:00Z',
      true,
    ],
    [
      'not yet, the evening before',
      { ...cheque, date: '2025-02-20', payment_delay_days: 5 },
      '2025-02-24T23:59:00Z',
      false,
    ],
  ])('%s', (_name, c, moment, due) => {
    expect(isChequeDue(c, new Date(moment))).toBe(due);
  });

  it('uses the present moment by default', () => {
    expect(isChequeDue({ date: '2000-01-01', payment_delay_days: 1, status: 'en attente' })).toBe(true);
    expect(isChequeDue({ date: '2999-01-01', payment_delay_days: 1, status: 'en attente' })).toBe(false);
  });
});
