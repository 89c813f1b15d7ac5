import { useEffect } from 'react';
import { changeCount, hasUnsavedChanges, resetChanges } from '../data/store/changes';
import { syncEntities } from '../shell/auth/remoteBackend';
import { invoke, isDesktop } from '../shell/host/native';

// The automatic backup: its settings in the web view's storage, the approved
// USB drives, and the scheduler that writes a snapshot file now and then
// while a user is logged in, only when the data changed since the last one.

export interface AutosaveSettings {
  enabled: boolean;
  /** The period in hours; fractions allowed. */
  hours: number;
  /** The chosen folder; "" means the default folder. */
  folder: string;
  /** Volume serials of the USB drives accepted as backup targets. */
  approvedDrives: string[];
}

export interface SnapshotOutcome {
  localPath: string | null;
  remotePushed: boolean;
}

export const AUTOSAVE_STORAGE_KEY = '__ormatis_autosave';
export const DEFAULT_AUTOSAVE_HOURS = 2;
export const FREQUENCY_PRESETS = [1, 2, 4, 8, 12, 24] as const;

const MIN_PERIOD_MS = 60_000;
const HOUR_MS = 3_600_000;
/** The longest delay a browser timer holds; a longer one fires at once. */
const MAX_TIMER_MS = 2_147_483_647;

function validHours(value: unknown): number {
  let hours = Number.NaN;
  if (typeof value === 'number') hours = value;
  else if (typeof value === 'string' && value.trim() !== '') hours = Number(value);
  return Number.isFinite(hours) && hours > 0 ? hours : DEFAULT_AUTOSAVE_HOURS;
}

/** Settings from any stored value: each member that does not fit reads as its default. */
export function normaliseAutosaveSettings(value: unknown): AutosaveSettings {
  const raw =
    typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  return {
    enabled: raw.enabled !== false,
    hours: validHours(raw.hours),
    folder: typeof raw.folder === 'string' ? raw.folder : '',
    approvedDrives: Array.isArray(raw.approvedDrives)
      ? raw.approvedDrives.filter((id): id is string => typeof id === 'string' && id !== '')
      : [],
  };
}

export function readAutosaveSettings(): AutosaveSettings {
  try {
    const text = window.localStorage.getItem(AUTOSAVE_STORAGE_KEY);
    return normaliseAutosaveSettings(text === null ? null : JSON.parse(text));
  } catch {
    return normaliseAutosaveSettings(null);
  }
}

/** Stores the given members over the stored ones; a started scheduler restarts (and ticks at once). */
export function saveAutosaveSettings(partial: Partial<AutosaveSettings>): AutosaveSettings {
  const merged = normaliseAutosaveSettings({ ...readAutosaveSettings(), ...partial });
  const ordered: AutosaveSettings = {
    enabled: merged.enabled,
    hours: merged.hours,
    folder: merged.folder,
    approvedDrives: merged.approvedDrives,
  };
  try {
    window.localStorage.setItem(AUTOSAVE_STORAGE_KEY, JSON.stringify(ordered));
  } catch (err) {
    console.error('[autosave] failed to persist settings', err);
  }
  if (started) restartAutosave();
  return ordered;
}

export function isApprovedDrive(volumeId: string): boolean {
  return volumeId !== '' && readAutosaveSettings().approvedDrives.includes(volumeId);
}

export function approveDrive(volumeId: string): void {
  if (volumeId === '') return;
  const { approvedDrives } = readAutosaveSettings();
  if (approvedDrives.includes(volumeId)) return;
  saveAutosaveSettings({ approvedDrives: [...approvedDrives, volumeId] });
}

export function clearApprovedDrives(): void {
  if (readAutosaveSettings().approvedDrives.length === 0) return;
  saveAutosaveSettings({ approvedDrives: [] });
}

type FallbackListener = (abandonedFolder: string) => void;
const fallbackListeners = new Set<FallbackListener>();

/** Calls `listener` with the abandoned folder after each write that fell back to the default folder. */
export function onAutosaveFallback(listener: FallbackListener): () => void {
  fallbackListeners.add(listener);
  return () => {
    fallbackListeners.delete(listener);
  };
}

/**
 * Forgets the chosen folder and tells the listeners. The approved drives
 * stay, so an approved drive becomes the folder again when it comes back.
 */
export function notifyAutosaveFallback(folder: string): void {
  saveAutosaveSettings({ folder: '' });
  for (const listener of [...fallbackListeners]) {
    try {
      listener(folder);
    } catch (err) {
      console.error('[autosave] fallback listener failed', err);
    }
  }
}

/** The folder the next backup goes to: the chosen one, else the default; "" when that cannot be known. */
export async function effectiveAutosaveFolder(): Promise<string> {
  const { folder } = readAutosaveSettings();
  if (folder !== '') return folder;
  try {
    const path = await invoke<unknown>('default_autosave_folder');
    return typeof path === 'string' ? path : '';
  } catch {
    return '';
  }
}

function writeBackup(content: string, folder: string | null): Promise<string> {
  return invoke<unknown>('write_autosave_backup', { content, folder }).then((path) => String(path));
}

async function writeLocal(content: string): Promise<string | null> {
  const { folder } = readAutosaveSettings();
  if (folder === '') {
    try {
      return await writeBackup(content, null);
    } catch (err) {
      console.error('[autosave] local file write failed', err);
      return null;
    }
  }
  try {
    return await writeBackup(content, folder);
  } catch (err) {
    console.warn('[autosave] custom folder write failed, falling back to default', err);
  }
  let path: string;
  try {
    path = await writeBackup(content, null);
  } catch (err) {
    console.error('[autosave] default folder write failed too', err);
    return null;
  }
  notifyAutosaveFallback(folder);
  return path;
}

async function snapshotNow(): Promise<SnapshotOutcome> {
  // Edits made while the snapshot is built and written stay counted.
  const counted = changeCount();
  let snapshot;
  try {
    // Loaded on the first backup, so the scheduler adds little to the first page load.
    const { buildSnapshot } = await import('../data/ops/backup');
    snapshot = await buildSnapshot();
  } catch (err) {
    console.error('[autosave] failed to build snapshot', err);
    throw err;
  }
  const localPath = isDesktop() ? await writeLocal(JSON.stringify(snapshot)) : null;
  let remotePushed = false;
  try {
    remotePushed = await syncEntities(snapshot.data);
  } catch (err) {
    console.error('[autosave] remote sync failed', err);
  }
  // A backup that reached neither a file nor the backend keeps the count,
  // so the next tick tries again.
  if (localPath !== null || remotePushed) resetChanges(counted);
  return { localPath, remotePushed };
}

// One snapshot at a time: each waits for the one before it.
let queue: Promise<unknown> = Promise.resolve();
function oneAtATime<T>(job: () => Promise<T>): Promise<T> {
  const result = queue.then(job, job);
  queue = result.catch(() => undefined);
  return result;
}

/** Builds a snapshot, writes it to the backup folder and hands it to the remote backend. */
export function takeSnapshot(): Promise<SnapshotOutcome> {
  return oneAtATime(snapshotNow);
}

// A tick asked for while another waits to run is the same tick.
let waitingTick: Promise<void> | null = null;

/** Takes a snapshot when changes were counted; never fails and shows nothing. */
export function autosaveTick(): Promise<void> {
  if (waitingTick) return waitingTick;
  const tick = oneAtATime(async () => {
    waitingTick = null;
    if (!hasUnsavedChanges()) return;
    try {
      await snapshotNow();
    } catch {
      // Logged where it failed; the next tick tries again.
    }
  });
  waitingTick = tick;
  return tick;
}

/** A snapshot whatever the change count; the outcome and any failure go to the caller. */
export function backupNow(): Promise<SnapshotOutcome> {
  return takeSnapshot();
}

/** The tick period for `hours`: at least a minute. */
export function autosavePeriodMs(hours: number): number {
  return Math.max(MIN_PERIOD_MS, Math.round(hours * HOUR_MS));
}

let started = false;
let timer: ReturnType<typeof setTimeout> | null = null;

// Periods longer than a browser timer holds are waited out in several steps.
function repeatEvery(period: number): void {
  let remaining = period;
  const wait = () => {
    const step = Math.min(remaining, MAX_TIMER_MS);
    timer = setTimeout(() => {
      remaining -= step;
      if (remaining <= 0) {
        remaining = period;
        void autosaveTick();
      }
      wait();
    }, step);
  };
  wait();
}

export function startAutosave(): void {
  if (started) return;
  started = true;
  const settings = readAutosaveSettings();
  void autosaveTick();
  if (settings.enabled) repeatEvery(autosavePeriodMs(settings.hours));
}

export function stopAutosave(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  started = false;
}

export function restartAutosave(): void {
  stopAutosave();
  startAutosave();
}

/** Runs the scheduler while it is mounted, that is while a user is logged in. */
export function Autosave() {
  useEffect(() => {
    stopAutosave();
    startAutosave();
    return () => stopAutosave();
  }, []);
  return null;
}
