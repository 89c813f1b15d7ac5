import { useEffect, useRef } from 'react';
import { usePopups } from './popups';
import { checkForUpdate } from './updates';

export const UPDATE_CHECK_DELAY_MS = 5000;
export const UPDATE_NOTICE_MS = 8000;

/** The notice, in French in every language; it sends the user to the screen with the install button. */
export function updateNotice(version: string): string {
  return `Nouvelle version ${version} disponible. Ouvrez « À propos » pour l'installer.`;
}

/** Checks for a newer version once, shortly after start, and only announces one; draws nothing. */
export function UpdateNotifier() {
  const { toast } = usePopups();
  const toastRef = useRef(toast);
  toastRef.current = toast;
  const mounted = useRef(false);

  useEffect(() => {
    if (mounted.current) return;
    mounted.current = true;
    const timer = setTimeout(() => {
      void checkForUpdate().then((result) => {
        if (result.status === 'available') {
          toastRef.current({ kind: 'info', message: updateNotice(result.version), duration: UPDATE_NOTICE_MS });
        }
      });
    }, UPDATE_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  return null;
}
