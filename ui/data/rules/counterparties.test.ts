import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { ensureBuiltinCounterparties } from '../ops/counterparties';
import { entityApi } from '../store/entityApi';
import { counterpartyNote, isChequeCounterparty } from './counterparties';

describe('isChequeCounterparty and counterpartyNote', () => {
  it.each([
    ['La Banque', true],
    ['  la banque ', true],
    ['LA BANQUE', true],
    ['Garantie !', true],
    ['garantie !  ', true],
    ['Retourné au client', true],
    ['Retourne au client', false], // accents are never folded
    ['Retourné', false], // a word missing
    ['Garantie', false],
    ['Inconnue', false], // the catch-all behaves as a supplier
    [' INCONNUE ', false],
    ['La  Banque', false], // an inner blank is not an outer one
    ['Atlas Distribution', false],
    ['', false],
    [null, false],
    [undefined, false],
  ])('%j → %s', (name, expected) => {
    expect(isChequeCounterparty(name)).toBe(expected);
  });

  it('gives the note of a cheque counterparty only', () => {
    expect(counterpartyNote(' la banque')).toBe('Pour les chèques');
    expect(counterpartyNote('Inconnue')).toBe('');
    expect(counterpartyNote(undefined)).toBe('');
  });
});

describe.each(adapterEnvironments)('ensureBuiltinCounterparties: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => {
    env.tearDown();
    vi.restoreAllMocks();
  });

  const names = () => env.rowsOf('suppliers').map((r) => r.name);

  it('fills an empty table with the four rows in order, each with its name only, and a second start adds none', async () => {
    await ensureBuiltinCounterparties();
    expect(names()).toEqual(['La Banque', 'Garantie !', 'Retourné au client', 'Inconnue']);
    expect(env.rowsOf('suppliers').some((r) => r.contact_person || r.email || r.phone)).toBe(false);
    await ensureBuiltinCounterparties();
    expect(names()).toHaveLength(4);
  });

  it('counts " la banque " as present and creates only the three others', async () => {
    await entityApi.create('suppliers', { name: ' la banque ' });
    await entityApi.create('suppliers', { name: 'Atlas' });
    await ensureBuiltinCounterparties();
    expect(names()).toEqual([' la banque ', 'Atlas', 'Garantie !', 'Retourné au client', 'Inconnue']);
  });

  it('two calls at once make the four rows once', async () => {
    await Promise.all([ensureBuiltinCounterparties(), ensureBuiltinCounterparties()]);
    expect(names()).toEqual(['La Banque', 'Garantie !', 'Retourné au client', 'Inconnue']);
  });

  it('a failed creation is logged, leaves no row behind, and the next start makes all four', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    env.failNextWrite('suppliers', 'disk full', 1);
    await ensureBuiltinCounterparties();
    expect(log).toHaveBeenCalledWith('[VORN] ensure default suppliers failed', expect.anything());
    expect(names()).toEqual([]);
    await ensureBuiltinCounterparties();
    expect(names()).toHaveLength(4);
  });
});
