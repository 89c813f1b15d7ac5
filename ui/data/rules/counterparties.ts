// Creates the built-in counterparties that are missing. The list arrives with
// the suppliers screen; until then there is nothing to create.
export async function ensureBuiltinCounterparties(): Promise<void> {}
