// Why a write to the shop database failed, when the reason is one the owner
// can act on: the database cannot be written at all, or the disk is full.

/** A write failure the owner is told about in words. */
export type WriteFailure = 'readonly' | 'full';

// SQLite's primary result codes, as the host writes them in its error texts
// ("error returned from database: (code: N) …", N the extended code, whose
// low byte is the primary code).
const SQLITE_READONLY = 8;
const SQLITE_FULL = 13;

/** The texts of an error: itself when a text, its message and those of its causes when an Error. */
function textsOf(err: unknown, depth = 0): string[] {
  if (typeof err === 'string') return [err];
  if (err instanceof Error && depth < 4) return [err.message, ...textsOf(err.cause, depth + 1)];
  return [];
}

/** The cause of a failed write, when it is a read-only database or a full disk; none for any other failure. */
export function writeFailureOf(err: unknown): WriteFailure | undefined {
  for (const text of textsOf(err)) {
    const m = /\(code: (\d+)\)/.exec(text);
    if (!m) continue;
    const primary = Number(m[1]) & 0xff;
    if (primary === SQLITE_READONLY) return 'readonly';
    if (primary === SQLITE_FULL) return 'full';
  }
  return undefined;
}
