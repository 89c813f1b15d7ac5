import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeCount, markChanged, resetChanges } from '../data/store/changes';
import {
  approveDrive,
  autosaveTick,
  backupNow,
  clearApprovedDrives,
  effectiveAutosaveFolder,
  isApprovedDrive,
  notifyAutosaveFallback,
  onAutosaveFallback,
  readAutosaveSettings,
  saveAutosaveSettings,
  startAutosave,
  stopAutosave,
  takeSnapshot,
} from './autosave';
import { frequencyText } from './frequency';

// The scheduler against a mocked host: the snapshot and the remote push are
// stand-ins, the host's two commands are scripted, and time is fake.

const build = vi.hoisted(() => ({ fn: vi.fn() }));
const sync = vi.hoisted(() => ({ fn: vi.fn() }));
vi.mock('../data/ops/backup', () => ({ buildSnapshot: () => build.fn() }));
vi.mock('../shell/auth/remoteBackend', () => ({ syncEntities: (data: unknown) => sync.fn(data) }));

const KEY = '__ormatis_autosave';
const DEFAULT = '/home/u/Documents/Tavrune Manager Backup';
const SNAPSHOT = { app: 'tavrune-manager', format: 1, exportedAt: '2026-01-01T00:00:00.000Z', data: { clients: [] } };

let writes: Array<{ content: string; folder: unknown }>;
let failingFolders: Set<string | null>;

type Command = (args: Record<string, unknown>) => unknown;
const page = window as unknown as Record<string, unknown>;
/** The host's page globals with only its command facility, answering from `commands`. */
function installHost(commands: Record<string, Command>) {
  page.__SHELL_IPC__ = { post: () => undefined };
  page.__SHELL__ = {
    core: {
      invoke: async (name: string, args: Record<string, unknown> = {}) => {
        const command = commands[name];
        if (!command) throw `Command ${name} not found`;
        return command(args);
      },
    },
  };
}
function uninstallHost() {
  delete page.__SHELL_IPC__;
  delete page.__SHELL__;
}

const settle = () => vi.advanceTimersByTimeAsync(0);
const store = (value: unknown) => localStorage.setItem(KEY, typeof value === 'string' ? value : JSON.stringify(value));

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetChanges();
  writes = [];
  failingFolders = new Set();
  build.fn.mockReset().mockResolvedValue(SNAPSHOT);
  sync.fn.mockReset().mockResolvedValue(false);
  installHost({
    write_autosave_backup: ({ content, folder }) => {
      const target = typeof folder === 'string' ? folder : null;
      if (failingFolders.has(target)) throw 'No such device (os error 19)';
      writes.push({ content: String(content), folder });
      return `${target ?? DEFAULT}/autosave-${1767225600000 + writes.length}.json`;
    },
    default_autosave_folder: () => DEFAULT,
  });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(async () => {
  stopAutosave();
  await settle();
  uninstallHost();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('stored settings', () => {
  it.each([
    ['nothing stored', null, { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
    ['not JSON', '{enabled:', { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
    ['a list', '[1,2]', { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
    [
      'enabled as text, hours as the text 3',
      { enabled: 'false', hours: '3', folder: '/x', approvedDrives: ['A1'] },
      { enabled: true, hours: 3, folder: '/x', approvedDrives: ['A1'] },
    ],
    ['hours −1', { hours: -1 }, { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
    ['hours 0', { hours: 0 }, { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
    ['hours not a number', { hours: 'abc' }, { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
    [
      'only false disables; odd members fall back',
      { enabled: false, hours: 0.5, folder: 7, approvedDrives: ['', 3, 'B2', null] },
      { enabled: false, hours: 0.5, folder: '', approvedDrives: ['B2'] },
    ],
    ['drives not a list', { approvedDrives: 'A1' }, { enabled: true, hours: 2, folder: '', approvedDrives: [] }],
  ])('%s', (_, stored, expected) => {
    if (stored !== null) store(stored);
    expect(readAutosaveSettings()).toEqual(expected);
  });

  it('a save merges over the stored members, in order, and a period of 0 or less becomes 2', () => {
    store({ enabled: false, hours: 4, folder: '/f', approvedDrives: ['A1'] });
    expect(saveAutosaveSettings({ hours: 1 })).toEqual({
      enabled: false,
      hours: 1,
      folder: '/f',
      approvedDrives: ['A1'],
    });
    expect(localStorage.getItem(KEY)).toBe('{"enabled":false,"hours":1,"folder":"/f","approvedDrives":["A1"]}');
    expect(saveAutosaveSettings({ enabled: true, hours: 0 }).hours).toBe(2);
  });

  it('a storage that refuses the write still gives the merged value', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(saveAutosaveSettings({ hours: 8 }).hours).toBe(8);
    expect(console.error).toHaveBeenCalledWith('[autosave] failed to persist settings', expect.any(Error));
  });

  it('approved drives: added once, never empty; cleared only when there are some', () => {
    approveDrive('');
    approveDrive('A1');
    approveDrive('B2');
    approveDrive('A1');
    expect(readAutosaveSettings().approvedDrives).toEqual(['A1', 'B2']);
    expect(isApprovedDrive('B2')).toBe(true);
    expect(isApprovedDrive('')).toBe(false);
    clearApprovedDrives();
    expect(readAutosaveSettings().approvedDrives).toEqual([]);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    clearApprovedDrives();
    expect(setItem).not.toHaveBeenCalled();
  });

  it('a fallback empties the folder, keeps the drives, and every listener hears it even when one throws', () => {
    store({ folder: '/media/u/KEY/Tavrune Manager Backup', approvedDrives: ['A1'] });
    const heard: string[] = [];
    const stopFirst = onAutosaveFallback(() => {
      throw new Error('boom');
    });
    const stopSecond = onAutosaveFallback((folder) => heard.push(folder));
    notifyAutosaveFallback('/media/u/KEY/Tavrune Manager Backup');
    expect(heard).toEqual(['/media/u/KEY/Tavrune Manager Backup']);
    expect(readAutosaveSettings()).toMatchObject({ folder: '', approvedDrives: ['A1'] });
    expect(console.error).toHaveBeenCalledWith('[autosave] fallback listener failed', expect.any(Error));
    stopFirst();
    stopSecond();
    notifyAutosaveFallback('/again');
    expect(heard).toHaveLength(1);
  });

  it('the shown folder: the setting, else the default, else nothing', async () => {
    expect(await effectiveAutosaveFolder()).toBe(DEFAULT);
    store({ folder: '/mine' });
    expect(await effectiveAutosaveFolder()).toBe('/mine');
    uninstallHost();
    localStorage.clear();
    expect(await effectiveAutosaveFolder()).toBe('');
  });
});

describe('takeSnapshot', () => {
  it('writes the compact snapshot to the default folder, pushes its data and lowers the count', async () => {
    markChanged();
    sync.fn.mockResolvedValue(true);
    expect(await takeSnapshot()).toEqual({ localPath: `${DEFAULT}/autosave-1767225600001.json`, remotePushed: true });
    expect(writes).toEqual([{ content: JSON.stringify(SNAPSHOT), folder: null }]);
    expect(sync.fn).toHaveBeenCalledWith(SNAPSHOT.data);
    expect(changeCount()).toBe(0);
  });

  it('falls back from a failing custom folder to the default one and tells the listeners', async () => {
    store({ folder: '/media/u/KEY/Tavrune Manager Backup', approvedDrives: ['A1'] });
    failingFolders.add('/media/u/KEY/Tavrune Manager Backup');
    const heard: string[] = [];
    onAutosaveFallback((folder) => heard.push(folder))();
    const stop = onAutosaveFallback((folder) => heard.push(folder));
    markChanged();
    const outcome = await takeSnapshot();
    stop();
    expect(outcome.localPath).toMatch(/^\/home\/u\/Documents\/Tavrune Manager Backup\/autosave-\d{13}\.json$/);
    expect(writes.map((w) => w.folder)).toEqual([null]);
    expect(heard).toEqual(['/media/u/KEY/Tavrune Manager Backup']);
    expect(readAutosaveSettings()).toMatchObject({ folder: '', approvedDrives: ['A1'] });
    expect(console.warn).toHaveBeenCalledWith(
      '[autosave] custom folder write failed, falling back to default',
      'No such device (os error 19)',
    );
    expect(changeCount()).toBe(0);
  });

  it('when both folders fail and nothing is pushed, the folder and the count stay for the next tick', async () => {
    store({ folder: '/gone' });
    failingFolders.add('/gone').add(null);
    markChanged();
    markChanged();
    expect(await takeSnapshot()).toEqual({ localPath: null, remotePushed: false });
    expect(readAutosaveSettings().folder).toBe('/gone');
    expect(changeCount()).toBe(2);
    expect(console.error).toHaveBeenCalledWith(
      '[autosave] default folder write failed too',
      'No such device (os error 19)',
    );
  });

  it('a push alone is enough to lower the count; a failed push is only logged', async () => {
    failingFolders.add(null);
    markChanged();
    sync.fn.mockResolvedValueOnce(true);
    expect(await takeSnapshot()).toEqual({ localPath: null, remotePushed: true });
    expect(changeCount()).toBe(0);
    sync.fn.mockRejectedValueOnce(new Error('offline'));
    failingFolders.clear();
    expect((await takeSnapshot()).remotePushed).toBe(false);
    expect(console.error).toHaveBeenCalledWith('[autosave] remote sync failed', expect.any(Error));
  });

  it('edits made while the snapshot is built stay counted', async () => {
    markChanged();
    build.fn.mockImplementation(async () => {
      markChanged();
      markChanged();
      return SNAPSHOT;
    });
    await takeSnapshot();
    expect(changeCount()).toBe(2);
  });

  it('a snapshot that cannot be built fails to the caller and keeps the count', async () => {
    markChanged();
    build.fn.mockRejectedValue(new Error('disk I/O error'));
    await expect(backupNow()).rejects.toThrow('disk I/O error');
    expect(console.error).toHaveBeenCalledWith('[autosave] failed to build snapshot', expect.any(Error));
    expect(changeCount()).toBe(1);
    await expect(autosaveTick()).resolves.toBeUndefined();
  });
});

describe('ticks and the scheduler', () => {
  it('a tick writes only with changes counted; backing up now writes anyway', async () => {
    await autosaveTick();
    expect(writes).toHaveLength(0);
    expect((await backupNow()).localPath).not.toBeNull();
    expect(writes).toHaveLength(1);
    markChanged();
    await autosaveTick();
    expect(writes).toHaveLength(2);
  });

  it('ticks asked for while a snapshot runs give one more snapshot after it', async () => {
    let finish!: () => void;
    build.fn.mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          finish = () => resolve(SNAPSHOT);
        }),
    );
    markChanged();
    const first = autosaveTick();
    await settle();
    markChanged();
    const more = [autosaveTick(), autosaveTick(), autosaveTick()];
    finish();
    await Promise.all([first, ...more]);
    expect(build.fn).toHaveBeenCalledTimes(2);
    expect(writes).toHaveLength(2);
    expect(changeCount()).toBe(0);
  });

  it.each([
    [0.25, 900_000],
    [0.001, 60_000],
    [24, 86_400_000],
  ])('a period of %s h repeats every %s ms', async (hours, period) => {
    store({ enabled: true, hours });
    startAutosave();
    await settle();
    markChanged();
    await vi.advanceTimersByTimeAsync(period - 1);
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toHaveLength(1);
    markChanged();
    await vi.advanceTimersByTimeAsync(period);
    expect(writes).toHaveLength(2);
  });

  it('a period of 1,000 h does not fire before its time, though it is longer than a browser timer holds', async () => {
    store({ enabled: true, hours: 1000 });
    startAutosave();
    await settle();
    markChanged();
    await vi.advanceTimersByTimeAsync(2_147_483_648);
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(3_600_000_000 - 2_147_483_648 - 1);
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toHaveLength(1);
  });

  it('with the backup disabled, a login still ticks once and sets no timer', async () => {
    store({ enabled: false });
    markChanged();
    startAutosave();
    await settle();
    expect(writes).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
    markChanged();
    await vi.advanceTimersByTimeAsync(48 * 3_600_000);
    expect(writes).toHaveLength(1);
  });

  it('a second start does nothing; a setting saved while started ticks at once and restarts the period', async () => {
    store({ enabled: true, hours: 1 });
    startAutosave();
    startAutosave();
    await settle();
    expect(vi.getTimerCount()).toBe(1);
    await vi.advanceTimersByTimeAsync(1_800_000);
    markChanged();
    saveAutosaveSettings({ hours: 2 });
    await settle();
    expect(writes).toHaveLength(1);
    markChanged();
    await vi.advanceTimersByTimeAsync(7_200_000 - 1);
    expect(writes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes).toHaveLength(2);
  });

  it('a stopped scheduler neither ticks nor restarts on a save', async () => {
    startAutosave();
    stopAutosave();
    await settle();
    markChanged();
    saveAutosaveSettings({ hours: 1 });
    await vi.advanceTimersByTimeAsync(10 * 3_600_000);
    expect(writes).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('frequencyText', () => {
  const t = (key: string, vars?: Record<string, unknown>) => `${key}${vars ? `:${String(vars.n)}` : ''}`;
  it.each([
    [0.25, 'set.every_min:15'],
    [0.5, 'set.every_min:30'],
    [0.0125, 'set.every_min:1'],
    [0.99, 'set.every_min:59'],
    [0, 'set.every_min:0'],
    [1, 'set.every_hour'],
    [1.5, 'set.every_hours:1.5'],
    [24, 'set.every_hours:24'],
  ])('%s h', (hours, text) => {
    expect(frequencyText(hours, t)).toBe(text);
  });
});
