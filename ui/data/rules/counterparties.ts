import type { Tx } from '../store/transaction';

// The four rows of `suppliers` every shop has. Three are not suppliers but
// the other ends of a cheque's life (the bank, a guarantee, a return to the
// client): they are hidden from everything that concerns goods. The fourth,
// "Inconnue", is a catch-all that behaves as an ordinary supplier. A row is
// one of these by its name alone; no column marks it.

export interface BuiltinCounterparty {
  name: string;
  /** Set on the cheque counterparties only; never stored. */
  note?: string;
}

export const builtinCounterparties: readonly BuiltinCounterparty[] = [
  { name: 'La Banque', note: 'Pour les chèques' },
  { name: 'Garantie !', note: 'Pour les chèques' },
  { name: 'Retourné au client', note: 'Pour les chèques' },
  { name: 'Inconnue' },
];

/** Names compare trimmed and lower-cased; accents are kept, so "Retourne" is not "Retourné". */
const nameKey = (name: unknown): string =>
  String(name ?? '')
    .trim()
    .toLowerCase();

/** The note of the built-in row the name stands for; "" when none or when it has no note. */
export function counterpartyNote(name: unknown): string {
  const key = nameKey(name);
  return builtinCounterparties.find((c) => c.name.toLowerCase() === key)?.note ?? '';
}

/** True for the bank, the guarantee and the return to the client, whatever their case and outer blanks. */
export function isChequeCounterparty(name: unknown): boolean {
  return counterpartyNote(name) !== '' && nameKey(name) !== 'inconnue';
}

/** Creates, in the table's order, each built-in row whose name is not there yet; the names created. */
export async function ensureBuiltinCounterpartiesOn(tx: Tx): Promise<string[]> {
  const present = new Set((await tx.list('suppliers')).map((row) => nameKey(row.name)));
  const created: string[] = [];
  for (const { name } of builtinCounterparties) {
    if (present.has(name.toLowerCase())) continue;
    await tx.create('suppliers', { name });
    created.push(name);
  }
  return created;
}
