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
