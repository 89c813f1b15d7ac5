import { useEffect, useRef } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { currentWindow, isDesktop, type UnlistenFn } from '../host/native';
import { usePopups } from './popups';

/**
 * Asks before the desktop window closes: while it listens, the host only
 * reports the user's close request, and the window goes only when the user
 * confirms. A second request while the question is open replaces it, and the
 * replaced question counts as cancelled. In a plain browser it does nothing.
 */
export function CloseGuard() {
  const { confirm } = usePopups();
  const { t } = useI18n();
  // The question is asked in the language current at the time of the request.
  const tRef = useRef(t);
  useEffect(() => {
    tRef.current = t;
  }, [t]);

  useEffect(() => {
    if (!isDesktop()) return;
    let unmounted = false;
    let unlisten: UnlistenFn | null = null;

    const ask = async () => {
      const tr = tRef.current;
      const yes = await confirm({
        title: tr('quit.title'),
        message: tr('quit.msg'),
        confirmLabel: tr('quit.confirm'),
        cancelLabel: tr('common.cancel'),
      });
      if (!yes) return;
      try {
        await currentWindow.destroy();
      } catch (err) {
        console.error('[close-guard] failed to close the window', err);
      }
    };

    currentWindow
      .onCloseRequested(() => void ask())
      .then((stop) => {
        if (unmounted) stop();
        else unlisten = stop;
      })
      .catch((err) => console.error('[close-guard] failed to install', err));

    return () => {
      unmounted = true;
      unlisten?.();
      unlisten = null;
    };
  }, [confirm]);

  return null;
}
