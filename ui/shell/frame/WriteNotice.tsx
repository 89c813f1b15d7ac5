import { useEffect, useState } from 'react';
import { databaseWriteProblem } from '../../data/store/database';
import { writeFailureOf } from '../../data/store/writeFailure';
import { useI18n, type I18nValue } from '../../i18n/I18nProvider';

/**
 * A failed write's message followed by its cause in words, when the cause is
 * a read-only database or a full disk; the message alone for any other failure.
 */
export function withWriteCause(t: I18nValue['t'], message: string, err: unknown): string {
  const cause = writeFailureOf(err);
  if (!cause) return message;
  return `${message} ${t(cause === 'full' ? 'db.cause_full' : 'db.cause_readonly')}`;
}

/**
 * The notice, for as long as the page lives, that the shop's database could
 * not be written when the program started: the owner learns it before
 * filling any form. Drawn after the first render, which takes over the
 * login screen's markup as it is.
 */
export function WriteNotice() {
  const { t } = useI18n();
  const [problem, setProblem] = useState<ReturnType<typeof databaseWriteProblem>>(undefined);
  useEffect(() => setProblem(databaseWriteProblem()), []);
  // The notice stands over the foot of the window: the content area keeps
  // room below its last line so that nothing stays hidden under it.
  useEffect(() => {
    if (!problem) return;
    const root = document.documentElement;
    root.classList.add('write-notice-shown');
    return () => root.classList.remove('write-notice-shown');
  }, [problem]);
  if (!problem) return null;
  return (
    <div
      role="alert"
      data-write-notice={problem}
      className="fixed inset-x-4 bottom-4 z-[105] mx-auto max-w-3xl rounded-xl border border-danger bg-white px-4 py-3 text-sm font-semibold text-danger-ink shadow-lg"
    >
      {t('db.write_notice')}
    </div>
  );
}
