// Guarded browser storage: a storage that throws (sandboxed web views) reads
// as empty and ignores writes, so the page works without remembering.

function session(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

export function storeGet(key: string): string {
  try {
    return session()?.getItem(key) ?? '';
  } catch {
    return '';
  }
}

export function storeSet(key: string, value: string): void {
  try {
    session()?.setItem(key, value);
  } catch {
    /* storage unavailable */
  }
}

export function storeDel(key: string): void {
  try {
    session()?.removeItem(key);
  } catch {
    /* storage unavailable */
  }
}

export function localGet(key: string): string {
  try {
    return window.localStorage.getItem(key) ?? '';
  } catch {
    return '';
  }
}

export function localSet(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    /* storage unavailable */
  }
}
