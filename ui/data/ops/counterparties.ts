import { ensureBuiltinCounterpartiesOn } from '../rules/counterparties';
import { transaction } from '../store/transaction';

let running: Promise<void> | null = null;

/**
 * Creates the built-in counterparties that are missing, at every start. The
 * reading and the creations are one unit, so nothing slips in between; a
 * second call while one runs (a remount) joins it rather than creating the
 * rows twice. A failure is logged and leaves the rows to the next start.
 */
export function ensureBuiltinCounterparties(): Promise<void> {
  running ??= transaction(ensureBuiltinCounterpartiesOn)
    .then(
      () => undefined,
      (err: unknown) => console.error('[VORN] ensure default suppliers failed', err),
    )
    .finally(() => {
      running = null;
    });
  return running;
}
