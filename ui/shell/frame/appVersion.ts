import { appInfo, isDesktop } from '../host/native';

const FALLBACK_VERSION = '1.0.0';

/** The application's version as the host reports it; "1.0.0" outside the desktop or on any failure. */
export async function getAppVersion(): Promise<string> {
  if (!isDesktop()) return FALLBACK_VERSION;
  try {
    const version = await appInfo.getVersion();
    return typeof version === 'string' && version !== '' ? version : FALLBACK_VERSION;
  } catch {
    return FALLBACK_VERSION;
  }
}

/** The current calendar year, local time. */
export function currentYear(): number {
  return new Date().getFullYear();
}
