// One queue for everything that talks to the stored rows. The shell's SQL
// facility runs every statement of the page on a single connection, so a
// statement sent by one screen while another screen is between BEGIN and
// COMMIT would become part of that transaction and vanish with its ROLLBACK.
// Holding this lock around each unit of work (a single entity operation, a
// whole transaction) keeps units from interleaving.

let tail: Promise<unknown> = Promise.resolve();

/** Runs `work` once every unit queued before it has finished. */
export function exclusive<T>(work: () => Promise<T>): Promise<T> {
  const run = tail.then(() => work());
  tail = run.then(
    () => undefined,
    () => undefined,
  );
  return run;
}

// A transaction's work that calls `entityApi` or `transaction` would wait for
// its own unit to finish, for ever. Without a way to follow an async call
// chain, the lock cannot tell such a call from another screen's, which must
// simply wait its turn; but it can tell when the work's own code is running:
// while the work's body runs up to its first await, and while it resumes
// right after awaiting one of its `tx` calls. A call made then is the mistake,
// and fails at once.

let workRunning = 0;

/** True while a transaction's work is known to be running its own code. */
export function insideTransactionWork(): boolean {
  return workRunning > 0;
}

/** Runs the synchronous part of a transaction's work (up to its first await) marked as such. */
export function asTransactionWork<T>(start: () => T): T {
  workRunning += 1;
  try {
    return start();
  } finally {
    workRunning -= 1;
  }
}

/**
 * The promise handed to the work for one of its `tx` calls: when the call
 * settles, the work's code that awaited it runs marked as the work. The
 * promise is settled from a task of its own, when no other code's microtask
 * is queued: the awaiting code's continuation is then the only job queued
 * before the one that clears the mark, so code of other call chains never
 * runs marked. (A test that fakes timers must let this timer run.)
 */
export function resumingTransactionWork<T>(call: Promise<T>): Promise<T> {
  const resumeAlone = (settle: () => void) =>
    setTimeout(() => {
      workRunning += 1;
      settle();
      queueMicrotask(() => (workRunning -= 1));
    }, 0);
  return new Promise<T>((resolve, reject) => {
    call.then(
      (value) => resumeAlone(() => resolve(value)),
      (err: unknown) => resumeAlone(() => reject(err)),
    );
  });
}

/** The error of an `entityApi` or `transaction` call made from inside a transaction's work. */
export function calledInsideTransaction(what: 'entityApi' | 'transaction'): Error {
  return new Error(`${what} called inside a transaction: use the tx handed to the work`);
}
