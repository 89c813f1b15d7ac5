import { describe, expect, it } from 'vitest';
import { inTransaction } from './sql';
import type { SqlConn } from './types';

const FULL = 'error returned from database: (code: 13) database or disk is full';
const ENDED = 'error returned from database: (code: 1) cannot rollback - no transaction is active';
const BUSY = 'error returned from database: (code: 5) database is locked';

/** A connection whose statements answer as `answers` says (a text: that failure), recording what was sent. */
function conn(answers: Record<string, string | undefined>) {
  const sent: string[] = [];
  const run = (query: string) => {
    sent.push(query);
    const failure = answers[query];
    return failure === undefined ? Promise.resolve({ rowsAffected: 1, lastInsertId: 1 }) : Promise.reject(failure);
  };
  return { sent, conn: { execute: run, select: () => Promise.resolve([]) } as unknown as SqlConn };
}

describe('inTransaction', () => {
  it.each([
    // The database ended the transaction itself (a full disk): the work's error says why.
    ['the work fails, the database has rolled back already', { INSERT: FULL, ROLLBACK: ENDED }, FULL],
    ['the work fails, the ROLLBACK goes through', { INSERT: FULL }, FULL],
    // A ROLLBACK that fails otherwise leaves the transaction open: that is the error raised.
    ['the work fails, the ROLLBACK fails otherwise', { INSERT: FULL, ROLLBACK: BUSY }, BUSY],
    ['the COMMIT fails on a full disk, the database has rolled back', { COMMIT: FULL, ROLLBACK: ENDED }, FULL],
  ])('%s', async (_name, answers, raised) => {
    const { sent, conn: c } = conn(answers);
    await expect(inTransaction(c, () => c.execute('INSERT'))).rejects.toBe(raised);
    expect(sent.at(-1)).toBe('ROLLBACK');
  });
});
