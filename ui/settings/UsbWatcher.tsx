import { useEffect, useRef } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { usePopups } from '../shell/frame/popups';

/**
 * Handles USB drives while a user is logged in; renders nothing. The
 * handling and its texts load at the login, apart from the page's first
 * chunk.
 */
export function UsbWatcher() {
  const { t } = useI18n();
  const { confirm, toast } = usePopups();
  // The watcher lives for the whole login; it reads the current language and popups.
  const latest = useRef({ t, confirm, toast });
  latest.current = { t, confirm, toast };
  useEffect(() => {
    let gone = false;
    let stop: (() => void) | null = null;
    import('./usbWatch').then(
      ({ watchUsbDrives }) => {
        if (gone) return;
        stop = watchUsbDrives({
          t: (key, vars) => latest.current.t(key, vars),
          confirm: (options) => latest.current.confirm(options),
          toast: (options) => latest.current.toast(options),
        });
      },
      (err) => console.error('[usb] failed to load the drive handling', err),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);
  return null;
}
