import { afterEach, describe, expect, it } from 'vitest';
import { downloadEvents, installFakeUpdater } from '../../testing/fakeUpdater';
import {
  checkForUpdate,
  getCurrentVersion,
  installUpdate,
  percentOf,
  progressCounter,
  NOT_DESKTOP_INSTALL_ERROR,
} from './updates';

let uninstall = () => {};
afterEach(() => uninstall());

function progressOf(events: unknown[]): Array<[number, number]> {
  const seen: Array<[number, number]> = [];
  const feed = progressCounter((received, total) => seen.push([received, total]));
  events.forEach(feed);
  return seen;
}

describe('download progress', () => {
  it('counts 2,000,000 bytes in 500,000-byte chunks as 25, 50, 75 and 100 %', () => {
    const seen = progressOf(downloadEvents(2_000_000, 500_000));
    expect(seen.map(([r, t]) => percentOf(r, t))).toEqual([25, 50, 75, 100, 100]);
    expect(seen.at(-1)).toEqual([2_000_000, 2_000_000]);
  });

  it('gives no percentage while the size is unknown, then everything received at the end', () => {
    const seen = progressOf(downloadEvents(1_200_000, 500_000, false));
    expect(seen.slice(0, -1).map(([r, t]) => percentOf(r, t))).toEqual([null, null, null]);
    expect(seen.at(-1)).toEqual([1_200_000, 1_200_000]);
    expect(percentOf(...seen.at(-1)!)).toBe(100);
  });

  it('ignores events it does not know and chunks without a length', () => {
    expect(progressOf([{ event: 'Started', data: { contentLength: 10 } }, { event: 'Other' }, null])).toEqual([]);
    expect(progressOf([{ event: 'Progress', data: {} }, { event: 'Finished' }])).toEqual([
      [0, 0],
      [0, 0],
    ]);
  });
});

describe('checkForUpdate', () => {
  it('answers unsupported outside the desktop, and installUpdate fails with its fixed text', async () => {
    expect(await checkForUpdate()).toEqual({ status: 'unsupported' });
    await expect(installUpdate(() => {})).rejects.toThrow(NOT_DESKTOP_INSTALL_ERROR);
    expect(await getCurrentVersion()).toBe('0.0.0');
  });

  it.each([
    [
      'an update with notes and a date',
      { version: '1.0.17', body: 'Ligne 1\nLigne 2', date: '2026-12-01T10:00:00Z', currentVersion: '1.0.16' },
      { status: 'available', version: '1.0.17', notes: 'Ligne 1\nLigne 2', date: '2026-12-01T10:00:00Z' },
    ],
    [
      'an update without notes or date',
      { version: '1.0.17', body: null, date: null },
      { status: 'available', version: '1.0.17', notes: '', date: null },
    ],
    ['nothing newer', null, { status: 'up-to-date', version: '1.0.16' }],
  ])('maps %s', async (_what, answer, expected) => {
    uninstall = installFakeUpdater({ check: async () => answer }).uninstall;
    expect(await checkForUpdate()).toEqual(expected);
  });

  it('never fails: a rejected check is the error result with its text', async () => {
    uninstall = installFakeUpdater({
      check: () => Promise.reject('the request to https://x/updates/latest.json failed: no route'),
    }).uninstall;
    expect(await checkForUpdate()).toEqual({
      status: 'error',
      message: 'the request to https://x/updates/latest.json failed: no route',
    });
  });

  it('reports "0.0.0" as the running version when the host fails or answers empty', async () => {
    uninstall = installFakeUpdater({ getVersion: async () => '' }).uninstall;
    expect(await checkForUpdate()).toEqual({ status: 'up-to-date', version: '0.0.0' });
    uninstall();
    uninstall = installFakeUpdater({ getVersion: () => Promise.reject('boom') }).uninstall;
    expect(await getCurrentVersion()).toBe('0.0.0');
  });
});

describe('installUpdate', () => {
  it('checks again, installs and reports the progress in bytes', async () => {
    const fake = installFakeUpdater({
      check: async () => ({ version: '1.0.17' }),
      downloadAndInstall: async (onEvent) => downloadEvents(1000, 400).forEach((e) => onEvent?.(e)),
    });
    uninstall = fake.uninstall;
    const seen: Array<[number, number]> = [];
    expect(await installUpdate((r, t) => seen.push([r, t]))).toBe('installed');
    expect(seen).toEqual([
      [400, 1000],
      [800, 1000],
      [1000, 1000],
      [1000, 1000],
    ]);
  });

  it('installs nothing when the second check finds nothing newer, and passes the host error on', async () => {
    let installed = false;
    uninstall = installFakeUpdater({
      check: async () => null,
      downloadAndInstall: async () => {
        installed = true;
      },
    }).uninstall;
    expect(await installUpdate(() => {})).toBe('nothing');
    expect(installed).toBe(false);
    uninstall();
    uninstall = installFakeUpdater({
      check: async () => ({ version: '1.0.17' }),
      downloadAndInstall: () => Promise.reject('the update package was refused: bad signature'),
    }).uninstall;
    await expect(installUpdate(() => {})).rejects.toBe('the update package was refused: bad signature');
  });
});
