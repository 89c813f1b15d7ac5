import { describe, expect, it } from 'vitest';
import type { RowOf } from '../store/types';
import { clientChequeDebt, clientRemaining } from './cheques';
import {
  capitalizeFirst,
  capitalizeWords,
  chequeDebtCentsByClient,
  clientPayments,
  clientRows,
  clientTiles,
  filterClients,
  isCalendarDate,
  notesByInvoice,
  noteToWrite,
  paymentAmount,
  paysByCheque,
  searchClients,
  type ClientLists,
} from './clients';

const client = (id: number, fields: Partial<RowOf<'clients'>> = {}) =>
  ({ id, name: `C${id}`, total_amount: 0, paid_amount: 0, ...fields }) as RowOf<'clients'>;

const lists = (fields: Partial<ClientLists>): ClientLists => ({
  clients: [],
  invoices: [],
  cheques: [],
  chequePayments: [],
  methods: [],
  extras: [],
  ...fields,
});

describe('client figures', () => {
  // Each case: the client's total and paid, its cheques with their versements,
  // its method row, then its remaining, cheque debt and what the Remaining
  // column shows: the amber amount, or the green pill's text.
  const cases = [
    {
      name: 'overpaid: balance 0, not −200; paid label',
      total: 1000,
      paid: 1200,
      cheques: [],
      versements: [],
      method: undefined,
      remaining: 0,
      debt: 0,
      pill: 'paid',
    },
    {
      name: 'pending cheque of 300 with 100 paid: 600 + 200',
      total: 1000,
      paid: 400,
      cheques: [{ id: 1, amount: 300, status: 'en attente' }],
      versements: [{ cheque_id: 1, amount: 100 }],
      method: undefined,
      remaining: 80000,
      debt: 20000,
      pill: 'amber',
    },
    {
      name: '"En attente" in capitals still counts; cashed and rejected do not',
      total: 100,
      paid: 100,
      cheques: [
        { id: 1, amount: 50, status: 'En attente' },
        { id: 2, amount: 70, status: 'encaissé' },
        { id: 3, amount: 90, status: 'rejeté' },
      ],
      versements: [],
      method: 'espèce',
      remaining: 5000,
      debt: 5000,
      pill: 'amber',
    },
    {
      name: 'no method and a rejected cheque: pays by cheque, settled',
      total: 100,
      paid: 100,
      cheques: [{ id: 1, amount: 90, status: 'rejeté' }],
      versements: [],
      method: undefined,
      remaining: 0,
      debt: 0,
      pill: 'settled',
    },
    {
      name: '60.60 paid by 10.10 + 20.20 + 30.30 is settled to the cent',
      total: 60.6,
      paid: 10.1 + 20.2 + 30.3,
      cheques: [{ id: 1, amount: 60.6, status: 'en attente' }],
      versements: [
        { cheque_id: 1, amount: 10.1 },
        { cheque_id: 1, amount: 20.2 },
        { cheque_id: 1, amount: 30.3 },
      ],
      method: 'chèque',
      remaining: 0,
      debt: 0,
      pill: 'settled',
    },
    {
      name: 'an own overpayment does not offset the cheque debt',
      total: 100,
      paid: 150,
      cheques: [{ id: 1, amount: 40, status: 'en attente' }],
      versements: [],
      method: 'mixte',
      remaining: 4000,
      debt: 4000,
      pill: 'amber',
    },
  ];

  it.each(cases)('$name', ({ total, paid, cheques, versements, method, remaining, debt, pill }) => {
    const chequeRows = cheques.map((c) => ({ ...c, client_id: 7 }));
    const [row] = clientRows(
      lists({
        clients: [client(7, { total_amount: total, paid_amount: paid })],
        cheques: chequeRows,
        chequePayments: versements,
        methods: method === undefined ? [] : [{ id: 1, client_id: 7, method }],
      }),
    );
    expect(row.figures.remaining).toBe(remaining);
    expect(row.figures.chequeDebt).toBe(debt);
    // The same figures as the shared rules give for one client.
    expect(row.figures.chequeDebt / 100).toBe(clientChequeDebt(7, chequeRows, versements));
    expect(row.figures.remaining / 100).toBe(clientRemaining(row.client, chequeRows, versements));
    const shown = row.figures.remaining > 0 ? 'amber' : paysByCheque(row) ? 'settled' : 'paid';
    expect(shown).toBe(pill);
  });

  it('groups every client’s cheque debt in one pass, as the per-client rule does', () => {
    const cheques = [
      { id: 1, client_id: 1, amount: 100, status: 'en attente' },
      { id: 2, client_id: '2', amount: 50, status: 'en attente' },
      { id: 3, client_id: 1, amount: 30, status: 'en attente' },
      { id: 4, client_id: null, amount: 30, status: 'en attente' },
      { id: null, client_id: 2, amount: 5, status: 'en attente' },
    ];
    const payments = [
      { cheque_id: 1, amount: 120 }, // overpaid: counts 0
      { cheque_id: '2', amount: 'x' },
      { cheque_id: 3, amount: 10 },
    ];
    const debts = chequeDebtCentsByClient(cheques, payments);
    for (const id of [1, 2, 3]) expect((debts.get(id) ?? 0) / 100).toBe(clientChequeDebt(id, cheques, payments));
    expect([...debts]).toEqual([
      [1, 2000],
      [2, 5500],
    ]);
  });
});

describe('the clients list', () => {
  const data = lists({
    clients: [
      client(1, {
        name: 'Amina',
        phone: '0661 22 33 44',
        total_amount: 500,
        paid_amount: 500,
        added_date: '2025-01-01',
      }),
      client(3, { name: 'Karim Alami', email: 'K@Atlas.ma', total_amount: 300, paid_amount: 100 }),
      client(2, { name: 'Sara', products: 'Café moulu', total_amount: 200, paid_amount: 50 }),
    ],
    invoices: [
      { client_id: 3, issue_date: '2025-02-01' },
      { client_id: 3, issue_date: '2025-03-15' },
      { client_id: 3, issue_date: '' },
      { client_id: 2, issue_date: null },
    ],
    cheques: [{ id: 9, client_id: 2, amount: 100, status: 'en attente' }],
    methods: [
      { id: 1, client_id: 1, method: 'espèce' },
      { id: 2, client_id: 1, method: 'virement bancaire' },
    ],
    extras: [{ id: 1, client_id: 3, ice: '001', if_tax: null }],
  });
  const rows = clientRows(data);

  it('lists the highest id first with each client’s last invoice, cheques, method and extra row', () => {
    expect(rows.map((r) => r.client.id)).toEqual([3, 2, 1]);
    expect(rows.map((r) => r.lastInvoice)).toEqual(['2025-03-15', undefined, undefined]);
    expect(rows.map((r) => r.hasCheques)).toEqual([false, true, false]);
    expect(rows.map((r) => r.method)).toEqual(['', '', 'virement bancaire']);
    expect(rows.map((r) => r.hasMethodRow)).toEqual([false, false, true]);
    expect([rows[0].ice, rows[0].ifTax]).toEqual(['001', '']);
  });

  it('the tiles follow the status filter, not the search', () => {
    const restant = filterClients(rows, 'restant');
    expect(restant.map((r) => r.client.id)).toEqual([3, 2]);
    expect(filterClients(rows, 'solde').map((r) => r.client.id)).toEqual([1]);
    expect(clientTiles(restant)).toEqual({ total: 500, paid: 150, cheques: 100, remaining: 450 });
    expect(clientTiles(filterClients(rows, 'all'))).toEqual({ total: 1000, paid: 650, cheques: 100, remaining: 450 });
    // The search narrows the table only: the screen sums the filtered list.
    expect(searchClients(restant, 'sara').map((r) => r.client.id)).toEqual([2]);
  });

  it.each([
    ['0661', [1]],
    ['atlas', [3]],
    ['CAFÉ', [2]],
    ['a', [3, 2, 1]],
    [' alami', [3]], // a leading blank finds only values holding it
    [' 22', [1]],
    ['22 ', [1]],
    [' sara', []],
    ['zzz', []],
  ])('the search %j finds %j', (search, ids) => {
    expect(searchClients(rows, search).map((r) => r.client.id)).toEqual(ids);
  });
});

describe('texts of stored values', () => {
  it('capitalises each word, or the first letter only', () => {
    expect(capitalizeWords('virement bancaire')).toBe('Virement Bancaire');
    expect(capitalizeWords('espèce')).toBe('Espèce');
    expect(capitalizeFirst('virement bancaire')).toBe('Virement bancaire');
    expect(capitalizeWords(null)).toBe('');
  });

  it.each([
    ['2025-02-28', true],
    ['2024-02-29', true],
    ['2025-02-29', false],
    ['28/02/2025', false],
    ['2025-2-28', false],
    ['', false],
  ])('%j is a calendar date: %s', (text, ok) => expect(isCalendarDate(text)).toBe(ok));
});

describe('payment amounts', () => {
  it.each([
    ['250', 250],
    ['0.1', 0.1],
    ['12.345', 12.35],
    ['0', undefined],
    ['-5', undefined],
    ['', undefined],
    ['abc', undefined],
    ['0.004', undefined], // rounds to no cent
    ['1e3', undefined],
  ])('%j reads as %s', (typed, amount) => expect(paymentAmount(typed)).toBe(amount));
});

describe('invoice notes', () => {
  it('maps each invoice to its last note row', () => {
    const notes = notesByInvoice([
      { invoice_id: 1, notes: 'old' },
      { invoice_id: 1, notes: 'new' },
      { invoice_id: 2, notes: null },
    ]);
    expect([...notes]).toEqual([
      [1, 'new'],
      [2, ''],
    ]);
  });

  it.each([
    ['  livré  ', undefined, 'livré'],
    ['  ', 'a note', ''], // empty over a note clears it
    ['', undefined, undefined], // empty and no note: nothing written
    ['', '', undefined],
  ])('typed %j over %j writes %j', (typed, current, written) => {
    expect(noteToWrite(typed, current)).toBe(written);
  });
});

describe('a client’s payments', () => {
  const payment = (id: number, date: string, created_at: string, client_id = 5, amount = 10) =>
    ({ id, client_id, amount, date, method: 'espèce', created_at }) as RowOf<'client_payments'>;
  const cheques = [
    { id: 1, client_id: 5, cheque_number: 'A1', amount: 500, status: 'en attente' },
    { id: 2, client_id: 6, cheque_number: 'B2', amount: 100, status: 'en attente' },
  ] as RowOf<'cheques'>[];
  const versement = (id: number, cheque_id: number, date: string, created_at: string, amount = 20) =>
    ({ id, cheque_id, amount, date, method: 'chèque', note: 'n', created_at }) as RowOf<'cheque_payments'>;

  it('merges newest first: date, then later created_at, then the higher id across kinds', () => {
    const same = '2025-03-01T10:00:00.000Z';
    const { entries, direct, versements, chequeDebt, versementsTotal } = clientPayments(
      5,
      [
        payment(1, '2025-03-01', '2025-03-01T09:00:00.000Z'),
        payment(2, '2025-03-01', '2025-03-01T11:00:00.000Z'),
        payment(4, '2025-03-01', same),
        payment(8, '2025-03-02', same, 6), // another client's
      ],
      cheques,
      [
        versement(3, 1, '2025-03-01', same),
        versement(5, 1, '2025-02-01', same, 30),
        versement(9, 2, '2025-03-05', same), // another client's cheque
      ],
    );
    expect(entries.map((e) => e.key)).toEqual(['p2', 'p4', 'c3', 'p1', 'c5']);
    expect(direct.map((p) => p.id)).toEqual([1, 2, 4]);
    expect(versements.map((p) => p.id)).toEqual([3, 5]);
    expect(entries.find((e) => e.key === 'c3')).toMatchObject({ kind: 'cheque', chequeNumber: 'A1', note: 'n' });
    expect(chequeDebt).toBe(450);
    expect(versementsTotal).toBe(50);
  });
});
