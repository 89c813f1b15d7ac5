import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UsbDrive } from '../shell/host/native';
import { textIsolate } from '../shell/format';
import { AUTOSAVE_STORAGE_KEY, notifyAutosaveFallback, readAutosaveSettings } from './autosave';
import { driveText, FALLBACK_TOAST_MS, watchUsbDrives } from './usbWatch';

const A: UsbDrive = { path: '/media/shop/A/', label: 'BACKUP', volume_id: '1A2B3C4D', writable: true };
const B: UsbDrive = { path: '/media/shop/B/', label: '', volume_id: '00000ABC', writable: true };
const RO: UsbDrive = { path: '/media/shop/RO/', label: 'LOCKED', volume_id: 'DEADBEEF', writable: false };
const NOID: UsbDrive = { path: '/media/shop/X/', label: 'OLD', volume_id: '', writable: true };
const DEFAULT_FOLDER = '/home/shop/Documents/Tavrune Manager Backup';

type Handler = (event: { event: string; id: number; payload: unknown }) => void;

// The host as the watcher sees it: the drive list, the folder command, the
// default folder and the "usb-detected" event.
function installHost(present: UsbDrive[], options: { prepareFails?: boolean; listenDelay?: Promise<void> } = {}) {
  const handlers = new Set<Handler>();
  const prepared: string[] = [];
  const unlistened: number[] = [];
  const w = window as unknown as Record<string, unknown>;
  w.__SHELL_IPC__ = { post: () => Promise.reject('unused') };
  w.__SHELL__ = {
    core: {
      invoke: async (name: string, args: Record<string, unknown> = {}) => {
        if (name === 'usb_list_drives') return present;
        if (name === 'default_autosave_folder') return DEFAULT_FOLDER;
        if (name === 'usb_prepare_folder') {
          if (options.prepareFails) throw '/media/shop/A/Tavrune Manager Backup: Read-only file system (os error 30)';
          prepared.push(String(args.drive));
          return `${String(args.drive)}Tavrune Manager Backup`;
        }
        throw `Command ${name} not found`;
      },
    },
    event: {
      listen: async (name: string, handler: Handler) => {
        expect(name).toBe('usb-detected');
        await options.listenDelay;
        handlers.add(handler);
        return () => {
          unlistened.push(1);
          handlers.delete(handler);
        };
      },
    },
  };
  return {
    prepared,
    unlistened,
    plug: (drive: UsbDrive) => handlers.forEach((h) => h({ event: 'usb-detected', id: 1, payload: drive })),
    listening: () => handlers.size,
  };
}

// The popups: each confirm waits for the test to answer it.
function popups() {
  const asked: Array<{ message?: string; title?: string; danger?: boolean; answer: (yes: boolean) => void }> = [];
  const toasts: Array<{ kind: string; message: string; duration?: number }> = [];
  const deps = {
    t: (key: string, vars?: Record<string, unknown>) => (vars ? `${key} ${JSON.stringify(vars)}` : key),
    confirm: vi.fn(
      (o: { message?: string; title?: string; danger?: boolean }) =>
        new Promise<boolean>((resolve) => asked.push({ ...o, answer: resolve })),
    ),
    toast: vi.fn((o: { kind: string; message: string; duration?: number }) => toasts.push(o)),
  };
  return { deps, asked, toasts };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('USB watcher', () => {
  let stop: (() => void) | null = null;
  beforeEach(() => {
    window.localStorage.clear();
  });
  afterEach(() => {
    stop?.();
    stop = null;
    const w = window as unknown as Record<string, unknown>;
    delete w.__SHELL__;
    delete w.__SHELL_IPC__;
    vi.restoreAllMocks();
  });

  it('takes an approved stick back at login without a prompt or a toast', async () => {
    window.localStorage.setItem(
      AUTOSAVE_STORAGE_KEY,
      JSON.stringify({ enabled: true, hours: 2, folder: '', approvedDrives: ['1A2B3C4D'] }),
    );
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const host = installHost([A]);
    const { deps, asked, toasts } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    expect(host.prepared).toEqual([A.path]);
    expect(readAutosaveSettings().folder).toBe('/media/shop/A/Tavrune Manager Backup');
    expect(asked).toEqual([]);
    expect(toasts).toEqual([]);
    expect(info.mock.calls[0][0]).toMatch(/^\[usb\]/);
  });

  it('offers one drive at a time: the first at login, none arriving during the prompt, a declined one never again', async () => {
    const host = installHost([A, B]);
    const { deps, asked, toasts } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    expect(asked).toHaveLength(1);
    expect(asked[0].message).toBe(
      `usb.prompt_msg ${JSON.stringify({ drive: textIsolate('BACKUP (/media/shop/A/)') })}`,
    );
    expect(asked[0].danger).toBeUndefined();

    host.plug(NOID); // arrives while the prompt is open: neither offered nor recorded
    await settle();
    expect(asked).toHaveLength(1);

    asked[0].answer(false);
    await settle();
    host.plug(A); // declined in this login
    await settle();
    expect(asked).toHaveLength(1);

    host.plug(B); // present at login but never offered: offered now
    await settle();
    expect(asked).toHaveLength(2);
    expect(asked[1].message).toContain(`"drive":"${textIsolate('/media/shop/B/')}"`);
    asked[1].answer(false);
    await settle();
    host.plug(NOID);
    await settle();
    expect(asked).toHaveLength(3);
    expect(host.prepared).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it('accepting sets the folder, approves the serial once and tells the user', async () => {
    const host = installHost([]);
    const { deps, asked, toasts } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    host.plug(A);
    await settle();
    asked[0].answer(true);
    await settle();
    const stored = readAutosaveSettings();
    expect(stored.folder).toBe('/media/shop/A/Tavrune Manager Backup');
    expect(stored.approvedDrives).toEqual(['1A2B3C4D']);
    expect(toasts).toEqual([
      {
        kind: 'success',
        message: `usb.set_ok ${JSON.stringify({ folder: textIsolate('/media/shop/A/Tavrune Manager Backup') })}`,
      },
    ]);
    host.plug(A);
    await settle();
    expect(asked).toHaveLength(1);
  });

  it('keys a drive without a serial by its path and approves nothing for it', async () => {
    const host = installHost([]);
    const { deps, asked } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    host.plug(NOID);
    await settle();
    expect(asked[0].message).toContain(`"drive":"${textIsolate('OLD (/media/shop/X/)')}"`);
    asked[0].answer(true);
    await settle();
    expect(readAutosaveSettings()).toMatchObject({
      folder: '/media/shop/X/Tavrune Manager Backup',
      approvedDrives: [],
    });
    host.plug({ ...NOID, path: '/media/shop/Y/' });
    await settle();
    expect(asked).toHaveLength(2);
  });

  it('reports a read-only stick once per login, and not at all when it was there at login', async () => {
    const host = installHost([RO]);
    const { deps, asked, toasts } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    expect(toasts).toEqual([]);
    host.plug(RO);
    host.plug(RO);
    await settle();
    expect(toasts).toEqual([
      { kind: 'error', message: `usb.read_only ${JSON.stringify({ drive: textIsolate('/media/shop/RO/') })}` },
    ]);
    expect(asked).toEqual([]);
  });

  it('a failed folder shows the error toast and changes no setting', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const host = installHost([], { prepareFails: true });
    const { deps, asked, toasts } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    host.plug(A);
    await settle();
    asked[0].answer(true);
    await settle();
    expect(toasts).toEqual([{ kind: 'error', message: 'usb.set_fail' }]);
    expect(readAutosaveSettings()).toMatchObject({ folder: '', approvedDrives: [] });
    expect(error.mock.calls[0][0]).toBe('[usb] failed to prepare backup folder');
  });

  it('a logout during the prompt drops the answer, and a dropped prompt lets the next drive be offered', async () => {
    const host = installHost([]);
    const { deps, asked } = popups();
    stop = watchUsbDrives(deps);
    await settle();
    host.plug(A);
    await settle();
    asked[0].answer(false); // another dialog replaced the prompt: it ends as a no
    await settle();
    host.plug(B);
    await settle();
    expect(asked).toHaveLength(2);
    stop();
    stop = null;
    asked[1].answer(true);
    await settle();
    expect(host.prepared).toEqual([]);
    expect(readAutosaveSettings().folder).toBe('');
    expect(host.listening()).toBe(0);
  });

  it('undoes a listen that was put in place only after the logout', async () => {
    let release = () => {};
    const host = installHost([A], { listenDelay: new Promise<void>((r) => (release = r)) });
    const { deps, asked } = popups();
    stop = watchUsbDrives(deps);
    stop();
    stop = null;
    release();
    await settle();
    expect(host.unlistened).toHaveLength(1);
    expect(host.listening()).toBe(0);
    expect(asked).toEqual([]);
  });

  it('tells for ten seconds that a backup fell back to the default folder', async () => {
    installHost([]);
    const { deps, toasts } = popups();
    stop = watchUsbDrives(deps);
    notifyAutosaveFallback('/media/shop/A/Tavrune Manager Backup');
    await settle();
    expect(toasts).toEqual([
      {
        kind: 'error',
        message: `usb.fallback ${JSON.stringify({
          folder: textIsolate('/media/shop/A/Tavrune Manager Backup'),
          default: textIsolate(DEFAULT_FOLDER),
        })}`,
        duration: FALLBACK_TOAST_MS,
      },
    ]);
    expect(FALLBACK_TOAST_MS).toBe(10_000);
  });

  it('shows "—" for the default folder when the host cannot name it', async () => {
    installHost([]);
    const w = window as unknown as { __SHELL__: { core: { invoke: (name: string) => Promise<unknown> } } };
    w.__SHELL__.core.invoke = (name: string) => Promise.reject(`Command ${name} not found`);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { deps, toasts } = popups();
    stop = watchUsbDrives(deps);
    notifyAutosaveFallback('/media/shop/A/Tavrune Manager Backup');
    await settle();
    expect(toasts.map((t) => t.message)).toEqual([
      `usb.fallback ${JSON.stringify({ folder: textIsolate('/media/shop/A/Tavrune Manager Backup'), default: '—' })}`,
    ]);
  });

  it('names a drive by its label and path, or its path alone', () => {
    expect(driveText(A)).toBe('BACKUP (/media/shop/A/)');
    expect(driveText(B)).toBe('/media/shop/B/');
  });
});
