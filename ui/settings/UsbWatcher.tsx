import { useEffect, useRef } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { usePopups } from '../shell/frame/popups';
import { watchUsbDrives } from './usbWatch';

/** Handles USB drives while a user is logged in; renders nothing. */
export function UsbWatcher() {
  const { t } = useI18n();
  const { confirm, toast } = usePopups();
  // The watcher lives for the whole login; it reads the current language and popups.
  const latest = useRef({ t, confirm, toast });
  latest.current = { t, confirm, toast };
  useEffect(
    () =>
      watchUsbDrives({
        t: (key, vars) => latest.current.t(key, vars),
        confirm: (options) => latest.current.confirm(options),
        toast: (options) => latest.current.toast(options),
      }),
    [],
  );
  return null;
}
