import { appInfo, errorText, isDesktop, updater } from '../host/native';

// The update check and installation as the interface sees them. Checking,
// downloading, verifying the package's signature and installing are the
// host's; here the answers are turned into results the screens can show.

export type UpdateCheckResult =
  | { status: 'available'; version: string; notes: string; date: string | null }
  | { status: 'up-to-date'; version: string }
  | { status: 'unsupported' }
  | { status: 'error'; message: string };

/** What `installUpdate` ended with: the installer started, or there was nothing newer to install. */
export type InstallOutcome = 'installed' | 'nothing';

export const NOT_DESKTOP_INSTALL_ERROR = "La mise à jour n'est disponible que dans l'application de bureau.";

/** The running version as the host reports it; "0.0.0" when it fails or answers an empty text. */
export async function getCurrentVersion(): Promise<string> {
  try {
    const version = await appInfo.getVersion();
    return typeof version === 'string' && version !== '' ? version : '0.0.0';
  } catch {
    return '0.0.0';
  }
}

function record(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null;
}

/** Asks the host whether a newer version is published. Never fails: a failure is the "error" result. */
export async function checkForUpdate(): Promise<UpdateCheckResult> {
  if (!isDesktop()) return { status: 'unsupported' };
  try {
    const update = record(await updater.check());
    if (update) {
      return {
        status: 'available',
        version: String(update.version ?? ''),
        notes: typeof update.body === 'string' ? update.body : '',
        date: typeof update.date === 'string' ? update.date : null,
      };
    }
    return { status: 'up-to-date', version: await getCurrentVersion() };
  } catch (err) {
    return { status: 'error', message: errorText(err) };
  }
}

export type ProgressListener = (received: number, total: number) => void;

/**
 * Turns the host's download events into byte counts: "Started" gives the
 * size (0 when unknown), each "Progress" adds its chunk, and "Finished"
 * reports everything received.
 */
export function progressCounter(onProgress: ProgressListener): (event: unknown) => void {
  let total = 0;
  let received = 0;
  return (raw) => {
    const event = record(raw);
    const data = record(event?.data) ?? {};
    switch (event?.event) {
      case 'Started':
        total = typeof data.contentLength === 'number' ? data.contentLength : 0;
        break;
      case 'Progress':
        received += typeof data.chunkLength === 'number' ? data.chunkLength : 0;
        onProgress(received, total);
        break;
      case 'Finished':
        if (total !== 0) onProgress(total, total);
        else onProgress(received, received);
        break;
    }
  };
}

/** The share of the download received, as a whole percentage; null while the size is unknown. */
export function percentOf(received: number, total: number): number | null {
  return total > 0 ? Math.round((received / total) * 100) : null;
}

/**
 * Checks again, then has the host download, verify and install the newer
 * version, reporting progress. Ends with "installed" once the host has
 * installed it (the program then restarts), or "nothing" when the second
 * check found nothing newer; fails with the host's error.
 */
export async function installUpdate(onProgress: ProgressListener): Promise<InstallOutcome> {
  if (!isDesktop()) throw new Error(NOT_DESKTOP_INSTALL_ERROR);
  const update = await updater.check();
  if (!record(update)) return 'nothing';
  await updater.downloadAndInstall(progressCounter(onProgress));
  return 'installed';
}
