import './usbTexts';
import type { Vars } from '../i18n/lang';
import type { ConfirmOptions, ToastOptions } from '../shell/frame/popups';
import {
  errorText,
  listUsbDrives,
  onUsbDetected,
  prepareUsbFolder,
  type UnlistenFn,
  type UsbDrive,
} from '../shell/host/native';
import {
  approveDrive,
  effectiveAutosaveFolder,
  isApprovedDrive,
  onAutosaveFallback,
  saveAutosaveSettings,
} from './autosave';
import { textIsolate } from '../shell/format';

/** How long the notice of a backup that fell back to the default folder stays. */
export const FALLBACK_TOAST_MS = 10_000;

export interface UsbWatchDeps {
  t: (key: string, vars?: Vars) => string;
  confirm: (options: ConfirmOptions) => Promise<boolean>;
  toast: (options: ToastOptions) => void;
}

/** The text naming a drive in the prompt: "label (path)", or the path alone. */
export function driveText(drive: UsbDrive): string {
  return drive.label ? `${drive.label} (${drive.path})` : drive.path;
}

/**
 * Watches drives for one login: an approved drive becomes the backup folder
 * silently, a new writable one is offered once, a read-only one is reported
 * once, and a backup that fell back to the default folder is told. Gives the
 * function that stops it all (logout).
 */
export function watchUsbDrives({ t, confirm, toast }: UsbWatchDeps): () => void {
  // Drives already dealt with in this login, by volume id (path when unknown).
  const handled = new Set<string>();
  let promptOpen = false;
  let stopped = false;
  let unlisten: UnlistenFn | null = null;

  const removeFallback = onAutosaveFallback((folder) => {
    void (async () => {
      const shown = await effectiveAutosaveFolder();
      if (stopped) return;
      toast({
        kind: 'error',
        message: t('usb.fallback', { folder: textIsolate(folder), default: shown ? textIsolate(shown) : '—' }),
        duration: FALLBACK_TOAST_MS,
      });
    })();
  });

  async function attachDrive(drive: UsbDrive): Promise<string> {
    const folder = await prepareUsbFolder(drive.path);
    saveAutosaveSettings({ folder });
    return folder;
  }

  async function handle(drive: UsbDrive): Promise<void> {
    const key = drive.volume_id || drive.path;
    if (stopped || handled.has(key)) return;
    if (!drive.writable) {
      handled.add(key);
      toast({ kind: 'error', message: t('usb.read_only', { drive: textIsolate(drive.path) }) });
      return;
    }
    if (isApprovedDrive(drive.volume_id)) {
      handled.add(key);
      try {
        const folder = await attachDrive(drive);
        console.info('[usb] approved drive re-attached:', folder);
      } catch (err) {
        console.error('[usb] failed to re-attach approved drive', errorText(err));
      }
      return;
    }
    // One offer at a time; a drive arriving meanwhile is offered at its next
    // insertion or the next login.
    if (promptOpen) return;
    promptOpen = true;
    handled.add(key);
    // However the dialog ends (an answer, another dialog replacing it), the
    // mark is cleared so that later drives can be offered.
    const yes = await confirm({
      title: t('usb.prompt_title'),
      message: t('usb.prompt_msg', { drive: textIsolate(driveText(drive)) }),
      confirmLabel: t('usb.prompt_confirm'),
      cancelLabel: t('usb.prompt_cancel'),
    })
      .catch(() => false)
      .finally(() => {
        promptOpen = false;
      });
    if (stopped || !yes) return;
    try {
      const folder = await attachDrive(drive);
      if (drive.volume_id) approveDrive(drive.volume_id);
      toast({ kind: 'success', message: t('usb.set_ok', { folder: textIsolate(folder) }) });
    } catch (err) {
      console.error('[usb] failed to prepare backup folder', errorText(err));
      toast({ kind: 'error', message: t('usb.set_fail') });
    }
  }

  onUsbDetected((drive) => void handle(drive)).then(
    (stop) => {
      if (stopped) stop();
      else unlisten = stop;
    },
    (err) => console.error('[usb] failed to listen for drives', errorText(err)),
  );

  // Drives already in place at login are handled as if just inserted, each
  // without waiting for the one before.
  void listUsbDrives().then((drives) => {
    if (stopped) return;
    for (const drive of drives) if (drive.writable) void handle(drive);
  });

  return () => {
    stopped = true;
    removeFallback();
    unlisten?.();
    unlisten = null;
  };
}
