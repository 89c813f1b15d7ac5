// The one door to the desktop host. Nothing else in the interface touches the
// globals that the host injects (`__SHELL__`, `__SHELL_IPC__`); outside the
// desktop every call here rejects with `NotDesktopError` and `isDesktop()` is false.

export type UnlistenFn = () => void;

export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export type SaveDialogOptions = Omit<OpenDialogOptions, 'directory' | 'multiple'>;

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
  cancelLabel?: string;
}

interface ShellApi {
  core: { invoke(name: string, args?: Record<string, unknown>): Promise<unknown> };
  event: {
    listen(name: string, handler: (event: ShellEvent) => void): Promise<UnlistenFn>;
    emit(name: string, payload?: unknown): Promise<void>;
  };
  app: { getVersion(): Promise<string>; getName(): Promise<string>; getIdentifier(): Promise<string> };
  window: {
    label: string;
    destroy(): Promise<void>;
    onCloseRequested(handler: () => void): Promise<UnlistenFn>;
  };
  dialog: {
    open(options?: OpenDialogOptions): Promise<string | string[] | null>;
    save(options?: SaveDialogOptions): Promise<string | null>;
    message(text: string, options?: MessageDialogOptions): Promise<void>;
    ask(text: string, options?: MessageDialogOptions): Promise<boolean>;
    confirm(text: string, options?: MessageDialogOptions): Promise<boolean>;
  };
  opener: { openUrl(url: string): Promise<void> };
  sql: {
    load(db: string): Promise<string>;
    select(db: string, query: string, values: unknown[]): Promise<Record<string, unknown>[]>;
    execute(db: string, query: string, values: unknown[]): Promise<ExecuteResult>;
    close(db: string): Promise<boolean | void>;
  };
  updater: {
    check(): Promise<unknown>;
    downloadAndInstall(onEvent?: (event: unknown) => void): Promise<void>;
  };
}

interface ShellWindow {
  __SHELL__?: ShellApi;
  __SHELL_IPC__?: { post?: unknown };
}

export class NotDesktopError extends Error {
  constructor() {
    super('Not running inside the desktop application');
    this.name = 'NotDesktopError';
  }
}

function globals(): ShellWindow {
  return (typeof window === 'undefined' ? {} : window) as unknown as ShellWindow;
}

/** True when the host's bridge object is on the window; evaluated anew on every call. */
export function isDesktop(): boolean {
  const w = globals();
  return typeof w.__SHELL_IPC__?.post === 'function' && typeof w.__SHELL__ === 'object' && w.__SHELL__ !== null;
}

/** True when the host's page interface object is on the window. */
export function hasShellInterface(): boolean {
  const w = globals();
  return typeof w.__SHELL__ === 'object' && w.__SHELL__ !== null;
}

function shell(): ShellApi {
  if (!isDesktop()) throw new NotDesktopError();
  return globals().__SHELL__!;
}

/** One facility of the host's page interface; a clear error when the host did not install it. */
function part<K extends keyof ShellApi>(api: ShellApi, name: K): ShellApi[K] {
  const facility = api[name];
  if (typeof facility !== 'object' || facility === null) throw new Error(`The host offers no ${name} facility`);
  return facility;
}

/** Runs `call` against the host; outside the desktop the promise rejects with NotDesktopError. */
function viaShell<T>(call: (api: ShellApi) => Promise<T>): Promise<T> {
  try {
    return call(shell());
  } catch (err) {
    return Promise.reject(err);
  }
}

/** Host commands reject with the host's plain error text. */
export function invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  return viaShell((api) => part(api, 'core').invoke(name, args ?? {}) as Promise<T>);
}

export function listen<T = unknown>(name: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  return viaShell((api) => part(api, 'event').listen(name, handler as (event: ShellEvent) => void));
}

export function emit(name: string, payload?: unknown): Promise<void> {
  return viaShell((api) => part(api, 'event').emit(name, payload));
}

export const appInfo = {
  getVersion: () => viaShell((api) => part(api, 'app').getVersion()),
  getName: () => viaShell((api) => part(api, 'app').getName()),
};

/** The window the page lives in. */
export const currentWindow = {
  label: (): string => part(shell(), 'window').label,
  destroy: () => viaShell((api) => part(api, 'window').destroy()),
  onCloseRequested: (handler: () => void) => viaShell((api) => part(api, 'window').onCloseRequested(handler)),
};

export const dialogs = {
  open: (options?: OpenDialogOptions) => viaShell((api) => part(api, 'dialog').open(options ?? {})),
  save: (options?: SaveDialogOptions) => viaShell((api) => part(api, 'dialog').save(options ?? {})),
  message: (text: string, options?: MessageDialogOptions) =>
    viaShell((api) => part(api, 'dialog').message(text, options ?? {})),
  ask: (text: string, options?: MessageDialogOptions) =>
    viaShell((api) => part(api, 'dialog').ask(text, options ?? {})),
  confirm: (text: string, options?: MessageDialogOptions) =>
    viaShell((api) => part(api, 'dialog').confirm(text, options ?? {})),
};

export const opener = {
  openUrl: (url: string) => viaShell((api) => part(api, 'opener').openUrl(url)),
};

export const updater = {
  check: () => viaShell((api) => part(api, 'updater').check()),
  downloadAndInstall: (onEvent?: (event: unknown) => void) =>
    viaShell((api) => part(api, 'updater').downloadAndInstall(onEvent)),
};

/**
 * Values bound to the statement's placeholders: `$N`, `?N`, `:N` and `@N` take value N, a bare `?` the value at
 * its position; undefined travels as NULL.
 */
function bindable(values: readonly unknown[] | undefined): unknown[] {
  return (values ?? []).map((v) => (v === undefined ? null : v));
}

/** A database opened through the host's SQL facility. All statements share one connection, in order. */
export class Database {
  private constructor(readonly path: string) {}

  static load(url: string): Promise<Database> {
    return viaShell(async (api) => new Database(await part(api, 'sql').load(url)));
  }

  select<T = Record<string, unknown>>(query: string, values?: readonly unknown[]): Promise<T[]> {
    return viaShell((api) => part(api, 'sql').select(this.path, query, bindable(values)) as Promise<T[]>);
  }

  async execute(query: string, values?: readonly unknown[]): Promise<ExecuteResult> {
    const result = await viaShell((api) => part(api, 'sql').execute(this.path, query, bindable(values)));
    return {
      rowsAffected: Number(result?.rowsAffected ?? 0),
      lastInsertId: Number(result?.lastInsertId ?? 0),
    };
  }

  close(): Promise<void> {
    return viaShell(async (api) => {
      await part(api, 'sql').close(this.path);
    });
  }
}

/** A removable drive as the host lists and announces it. */
export interface UsbDrive {
  /** The drive's root, ending with a path separator. */
  path: string;
  label: string;
  /** Eight upper-case hexadecimal digits, or "" when the volume could not be read. */
  volume_id: string;
  writable: boolean;
}

/** The removable drives; an empty list outside the desktop or when the host fails to list them. */
export async function listUsbDrives(): Promise<UsbDrive[]> {
  if (!isDesktop()) return [];
  try {
    const drives = await invoke<UsbDrive[]>('usb_list_drives');
    return Array.isArray(drives) ? drives : [];
  } catch (err) {
    console.error('[usb] failed to list drives', err);
    return [];
  }
}

/** Makes the backup folder at the drive's root and gives its path; rejects with the host's text. */
export function prepareUsbFolder(drive: string): Promise<string> {
  return invoke<string>('usb_prepare_folder', { drive });
}

/** Calls `callback` with every drive the host announces; outside the desktop it listens to nothing. */
export async function onUsbDetected(callback: (drive: UsbDrive) => void): Promise<UnlistenFn> {
  if (!isDesktop()) return () => {};
  return listen<UsbDrive>('usb-detected', (event) => callback(event.payload));
}

/** The text of a failure, whether the host handed back a plain string or an Error. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  try {
    return JSON.stringify(err);
  } catch {
    return String(err);
  }
}
