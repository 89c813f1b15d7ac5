import { chequeDueDate, isChequeDue, type ChequeLike } from '../../data/rules/cheques';

// The due-cheque watch, apart from React so that its timing can be tested:
// a check at start and then at each interval, never two at once, announcing
// each cheque once while it stays due.

export const DUE_CHECK_MS = 300_000;
export const DUE_NOTICE_MS = 10_000;

export type DueCheque = ChequeLike & { id?: unknown; cheque_number?: unknown };

/** What one check tells: one cheque (its number and due date) or how many. */
export type DueNotice = { kind: 'one'; num: string; date: string } | { kind: 'many'; count: number };

/**
 * One check over the cheques as listed: forgets the announced ids that are no
 * longer due (in place), adds the newly due ones, and gives the notice to
 * show for them, if any.
 */
export function checkDue(
  cheques: readonly (DueCheque | null | undefined)[],
  announced: Set<string>,
  now: Date,
): DueNotice | undefined {
  const due = cheques.filter((c): c is DueCheque => !!c && isChequeDue(c, now));
  const dueIds = new Set(due.map((c) => String(c.id)));
  for (const id of [...announced]) if (!dueIds.has(id)) announced.delete(id);
  const fresh = due.filter((c) => !announced.has(String(c.id)));
  if (fresh.length === 0) return undefined;
  for (const c of fresh) announced.add(String(c.id));
  if (fresh.length > 1) return { kind: 'many', count: fresh.length };
  const [one] = fresh;
  const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));
  return { kind: 'one', num: text(one.cheque_number), date: chequeDueDate(one) ?? text(one.date) };
}

/**
 * Runs a check now and then every `intervalMs` until the returned stop is
 * called; a tick that comes while a check still runs is skipped, and nothing
 * is shown once stopped. The announced set lives as long as the watch.
 */
export function watchDueCheques(options: {
  list: () => Promise<readonly DueCheque[]>;
  notify: (notice: DueNotice) => void | Promise<void>;
  now?: () => Date;
  intervalMs?: number;
}): () => void {
  const announced = new Set<string>();
  const now = options.now ?? (() => new Date());
  let stopped = false;
  let running = false;
  const check = async () => {
    if (running || stopped) return;
    running = true;
    try {
      const cheques = await options.list();
      if (stopped) return;
      const notice = checkDue(cheques, announced, now());
      if (notice) await options.notify(notice);
    } catch (err) {
      console.error('[cheques] due-notifier failed', err);
    } finally {
      running = false;
    }
  };
  void check();
  const timer = setInterval(() => void check(), options.intervalMs ?? DUE_CHECK_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
