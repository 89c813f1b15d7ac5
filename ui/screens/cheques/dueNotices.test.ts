import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkDue, DUE_CHECK_MS, watchDueCheques, type DueCheque, type DueNotice } from './dueNotices';

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Africa/Casablanca';
});
afterAll(() => {
  process.env.TZ = zone;
});

const at = (day: string) => new Date(`${day}T12:00:00`);
const cheque = (id: number, patch: Partial<DueCheque> = {}): DueCheque => ({
  id,
  cheque_number: `N${id}`,
  date: '2024-03-01',
  payment_delay_days: 30,
  status: 'en attente',
  ...patch,
});

describe('checkDue', () => {
  it('a cheque of 2024-03-01 with 30 days is announced on 2024-03-31, not the day before', () => {
    const announced = new Set<string>();
    expect(checkDue([cheque(1)], announced, at('2024-03-30'))).toBeUndefined();
    expect(checkDue([cheque(1)], announced, new Date('2024-03-30T23:59:59'))).toBeUndefined();
    expect(checkDue([cheque(1)], announced, new Date('2024-03-31T00:00:00'))).toEqual({
      kind: 'one',
      num: 'N1',
      date: '2024-03-31',
    });
  });

  it('a delay of 0 is never due, nor a cheque no longer pending', () => {
    const announced = new Set<string>();
    const cheques = [
      cheque(1, { payment_delay_days: 0 }),
      cheque(2, { status: 'encaissé' }),
      cheque(3, { status: 'rejeté' }),
    ];
    expect(checkDue(cheques, announced, at('2030-01-01'))).toBeUndefined();
  });
});

describe('watchDueCheques', () => {
  let stored: DueCheque[];
  let notices: DueNotice[];
  let day: string;
  beforeEach(() => {
    vi.useFakeTimers();
    stored = [];
    notices = [];
    day = '2024-04-10';
  });
  afterEach(() => vi.useRealTimers());

  const watch = (list = async () => stored.map((c) => ({ ...c }))) =>
    watchDueCheques({ list, notify: (n) => void notices.push(n), now: () => at(day) });

  it('announces the due cheques at start in one notice, then each new one, and again after a pause', async () => {
    stored = [cheque(1), cheque(2), cheque(3), cheque(4, { date: '2024-03-20' })];
    const stop = watch();
    await vi.advanceTimersByTimeAsync(0);
    expect(notices).toEqual([{ kind: 'many', count: 3 }]);

    // Nothing new: no notice at the next check.
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS);
    expect(notices).toHaveLength(1);

    // The fourth falls due; the next check announces it alone.
    day = '2024-04-19';
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS - 1);
    expect(notices).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(notices[1]).toEqual({ kind: 'one', num: 'N4', date: '2024-04-19' });

    // Encashed, then back to pending: announced again.
    stored[0].status = 'encaissé';
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS);
    stored[0].status = 'en attente';
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS);
    expect(notices.slice(2)).toEqual([{ kind: 'one', num: 'N1', date: '2024-03-31' }]);

    stop();
    stored.push(cheque(9));
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS * 3);
    expect(notices).toHaveLength(3);
  });

  it('shows nothing when stopped while a check was reading, and never runs two checks at once', async () => {
    stored = [cheque(1)];
    let reads = 0;
    let release: () => void = () => undefined;
    const stop = watch(() => {
      reads += 1;
      return new Promise((resolve) => {
        release = () => resolve(stored);
      });
    });
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS * 2);
    expect(reads).toBe(1); // the ticks during the slow read are skipped
    stop();
    release();
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS);
    expect(notices).toEqual([]);
    expect(reads).toBe(1);
  });

  it('logs a failed check and goes on at the next one', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let fail = true;
    stored = [cheque(1)];
    const stop = watch(async () => {
      if (fail) throw new Error('locked');
      return stored;
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toHaveBeenCalledWith('[cheques] due-notifier failed', expect.any(Error));
    fail = false;
    await vi.advanceTimersByTimeAsync(DUE_CHECK_MS);
    expect(notices).toEqual([{ kind: 'one', num: 'N1', date: '2024-03-31' }]);
    stop();
  });
});
