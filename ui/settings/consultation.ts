import { errorText, invoke, isDesktop } from '../shell/host/native';

/** The consultation service's state as the host reports it. */
export interface MonitorStatus {
  running: boolean;
  enabled: boolean;
  port: number;
  pin_set: boolean;
  url: string;
}

/** Shown in the PIN field in place of a PIN that the host keeps but never returns. */
export const PIN_MASK = '********';
export const DEFAULT_PORT = 8787;
/** The phone's gate takes at most this many characters, so a longer PIN could never be typed there. */
export const PIN_MAX_LENGTH = 10;

/** The service's status, or null outside the desktop or when the host cannot be asked. */
export async function getMonitorStatus(): Promise<MonitorStatus | null> {
  if (!isDesktop()) return null;
  try {
    return await invoke<MonitorStatus>('monitor_get_status');
  } catch {
    return null;
  }
}

/**
 * Saves the settings and starts or stops the service. With `keepPin` the host
 * keeps the PIN it already has and ignores `pin`.
 */
export async function saveMonitorSettings(
  enabled: boolean,
  port: number,
  pin: string,
  keepPin = false,
): Promise<MonitorStatus> {
  try {
    return await invoke<MonitorStatus>('monitor_save', { enabled, port, pin, keep_pin: keepPin });
  } catch (err) {
    console.error('[monitor] save failed', err);
    throw err;
  }
}

/** The port field's text as it is kept while typing: digits only, an empty field is 0. */
export function portFromInput(text: string): number {
  const digits = text.replace(/\D/g, '');
  return digits === '' ? 0 : Number(digits);
}

/** The port sent to the host: 0 or no number gives 8787, then kept within 1 to 65535. */
export function portToSend(port: number): number {
  const p = Number.isFinite(port) && port !== 0 ? Math.trunc(port) : DEFAULT_PORT;
  return Math.min(65535, Math.max(1, p));
}

export { errorText };
