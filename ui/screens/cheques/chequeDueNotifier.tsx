import { useEffect, useRef } from 'react';
import { entityApi } from '../../data/store/entityApi';
import { useI18n } from '../../i18n/I18nProvider';
import { usePopups } from '../../shell/frame/popups';
import { ltrIsolate } from '../../shell/format';
import { DUE_NOTICE_MS, watchDueCheques, type DueNotice } from './dueNotices';

/**
 * Announces, while a user is logged in, the cheques whose payment delay has
 * run out: one toast per check for those not announced yet. Shows nothing.
 */
export function ChequeDueNotifier() {
  const { t } = useI18n();
  const popups = usePopups();
  // The latest translator and popups, read when a notice is shown.
  const latest = useRef({ t, popups });
  latest.current = { t, popups };

  useEffect(() => {
    let live = true;
    const notify = async (notice: DueNotice) => {
      // The texts travel with the cheques' code, loaded the first time a cheque is due.
      await import('./texts');
      if (!live) return;
      const { t: tr, popups: p } = latest.current;
      const message =
        notice.kind === 'one'
          ? tr('chq.due_notice_msg', { num: ltrIsolate(notice.num), date: ltrIsolate(notice.date) })
          : tr('chq.due_notice_count', { count: notice.count });
      p.toast({ kind: 'error', message, duration: DUE_NOTICE_MS });
    };
    const stop = watchDueCheques({ list: () => entityApi.list('cheques'), notify });
    return () => {
      live = false;
      stop();
    };
  }, []);
  return null;
}
