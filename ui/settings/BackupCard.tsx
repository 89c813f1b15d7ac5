import './texts';
import { DatabaseBackup, Download, FolderOpen, RotateCcw, Save, Upload } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { usePopups } from '../shell/frame/popups';
import { dialogs, isDesktop } from '../shell/host/native';
import { Button } from '../shell/widgets/Button';
import { Card } from '../shell/widgets/Card';
import { Field } from '../shell/widgets/Field';
import {
  backupNow,
  clearApprovedDrives,
  effectiveAutosaveFolder,
  FREQUENCY_PRESETS,
  onAutosaveFallback,
  readAutosaveSettings,
  saveAutosaveSettings,
} from './autosave';
import { exportData, importData, type BackupOutcome } from './backupFiles';
import { frequencyText } from './frequency';
import { textIsolate } from '../shell/format';

const isPreset = (hours: number) => (FREQUENCY_PRESETS as readonly number[]).includes(hours);

const CHOICE = 'inline-flex h-9 items-center rounded-lg border px-3 text-sm font-semibold transition-colors';
const CHOSEN = 'border-[#FF6B00] bg-[#FF6B00] text-white';
const NOT_CHOSEN = 'border-line bg-white text-slate-700 hover:bg-surface';

/**
 * The Settings screen's backup card: the automatic backup (switch, period,
 * folder), an immediate backup, and the export and import of the whole shop.
 * The export, import and immediate backup run one at a time, each ending
 * with a toast of its outcome.
 */
export function BackupCard({ folderVersion = 0 }: { folderVersion?: number } = {}) {
  const { t } = useI18n();
  const { confirm, toast } = usePopups();
  const [initial] = useState(readAutosaveSettings);
  const [enabled, setEnabled] = useState(initial.enabled);
  const [hours, setHours] = useState(initial.hours);
  const [custom, setCustom] = useState(!isPreset(initial.hours));
  const [typed, setTyped] = useState(String(initial.hours));
  const [folderSetting, setFolderSetting] = useState(initial.folder);
  const [shownFolder, setShownFolder] = useState(initial.folder);
  const [busy, setBusy] = useState(false);
  // The mark as of now, for a second click that comes before the re-render.
  const running = useRef(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    const refreshFolder = () => {
      setFolderSetting(readAutosaveSettings().folder);
      void effectiveAutosaveFolder().then((shown) => {
        if (live.current) setShownFolder(shown);
      });
    };
    refreshFolder();
    const removeListener = onAutosaveFallback(() => {
      if (live.current) refreshFolder();
    });
    return () => {
      live.current = false;
      removeListener();
    };
  }, []);

  // Another card (the USB card) changed the folder setting: show it anew.
  useEffect(() => {
    if (folderVersion === 0) return;
    setFolderSetting(readAutosaveSettings().folder);
    void effectiveAutosaveFolder().then((shown) => {
      if (live.current) setShownFolder(shown);
    });
  }, [folderVersion]);

  function apply(nextEnabled: boolean, nextHours: number) {
    const stored = saveAutosaveSettings({ enabled: nextEnabled, hours: nextHours });
    setEnabled(stored.enabled);
    setHours(stored.hours);
    setTyped(String(stored.hours));
    toast({
      kind: 'success',
      message: stored.enabled
        ? t('set.autosave.set_to', { freq: frequencyText(stored.hours, t) })
        : t('set.autosave.disabled'),
    });
  }

  function onTyped(text: string) {
    setTyped(text);
    const value = Number(text);
    setHours(text.trim() === '' || !Number.isFinite(value) ? 0 : value);
  }

  async function showFolder(folder: string) {
    const shown = await effectiveAutosaveFolder();
    if (!live.current) return;
    setFolderSetting(folder);
    setShownFolder(shown);
  }

  async function chooseFolder() {
    if (!isDesktop()) {
      toast({ kind: 'error', message: t('set.folder.desktop_only') });
      return;
    }
    try {
      const chosen = await dialogs.open({ title: t('set.folder.dialog_title'), directory: true, multiple: false });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (typeof path !== 'string' || path === '') return;
      clearApprovedDrives();
      const stored = saveAutosaveSettings({ folder: path });
      await showFolder(stored.folder);
      toast({ kind: 'success', message: t('set.folder.set', { dir: textIsolate(path) }) });
    } catch (err) {
      console.error(err);
      toast({ kind: 'error', message: t('set.folder.select_fail') });
    }
  }

  async function resetFolder() {
    clearApprovedDrives();
    const stored = saveAutosaveSettings({ folder: '' });
    await showFolder(stored.folder);
    toast({ kind: 'success', message: t('set.folder.reset_ok') });
  }

  async function run(operation: () => Promise<void>) {
    running.current = true;
    setBusy(true);
    try {
      await operation();
    } finally {
      running.current = false;
      if (live.current) setBusy(false);
    }
  }

  const toastOutcome = async (operation: () => Promise<BackupOutcome>) => {
    const { ok, message } = await operation();
    toast({ kind: ok ? 'success' : 'error', message });
  };

  function onBackupNow() {
    if (running.current) return;
    void run(async () => {
      try {
        const { localPath, remotePushed } = await backupNow();
        const done: string[] = [];
        if (localPath !== null) done.push(t('set.autosave.local_created', { path: textIsolate(localPath) }));
        if (remotePushed) done.push(t('set.autosave.remote_pushed'));
        if (done.length === 0) toast({ kind: 'error', message: t('set.autosave.none') });
        else toast({ kind: 'success', message: done.join(' ') });
      } catch {
        toast({ kind: 'error', message: t('set.autosave.error') });
      }
    });
  }

  function onExport() {
    if (running.current) return;
    void run(() => toastOutcome(exportData));
  }

  async function onImport() {
    if (running.current) return;
    const yes = await confirm({
      title: t('set.import.title'),
      message: t('set.import.msg'),
      confirmLabel: t('set.import.confirm'),
      cancelLabel: t('common.cancel'),
    });
    if (!yes || running.current) return;
    await run(() => toastOutcome(importData));
  }

  const status = enabled ? t('set.backup.status_on', { freq: frequencyText(hours, t) }) : t('set.backup.status_off');

  return (
    <Card className="backup-card p-6">
      <h2 className="flex items-center gap-3 text-lg font-bold text-ink">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-accent/10 text-accent">
          <DatabaseBackup size={20} aria-hidden />
        </span>
        {t('set.backup.title')}
      </h2>
      <p className="backup-desc mt-3 text-sm leading-relaxed text-slate-600">
        {t('set.backup.desc_a')}{' '}
        <code dir="ltr" className="rounded bg-surface px-1 font-mono text-xs text-ink">
          Documents/Tavrune Manager Backup
        </code>
        {t('set.backup.desc_b')}{' '}
        <code dir="ltr" className="rounded bg-surface px-1 font-mono text-xs text-ink">
          .json
        </code>
        {t('set.backup.desc_c')}
      </p>

      <label className="mt-5 flex cursor-pointer items-center gap-3">
        <input
          type="checkbox"
          role="switch"
          name="autosave-enabled"
          className="peer sr-only"
          checked={enabled}
          onChange={(e) => apply(e.target.checked, hours)}
        />
        <span
          aria-hidden
          className="relative h-6 w-11 shrink-0 rounded-full bg-slate-300 transition-colors peer-checked:bg-[#FF6B00] peer-focus-visible:ring-2 peer-focus-visible:ring-primary/40 after:absolute after:start-0.5 after:top-0.5 after:h-5 after:w-5 after:rounded-full after:bg-white after:shadow after:transition-all peer-checked:after:translate-x-5 rtl:peer-checked:after:-translate-x-5"
        />
        <span className="text-sm font-semibold text-ink">{t('set.backup.enable')}</span>
      </label>

      <fieldset
        disabled={!enabled}
        aria-disabled={!enabled}
        className={`backup-period mt-5 min-w-0 ${enabled ? '' : 'pointer-events-none opacity-50'}`}
      >
        <legend className="mb-2 text-sm font-semibold text-slate-700">{t('set.backup.freq')}</legend>
        <div className="flex flex-wrap gap-2">
          {FREQUENCY_PRESETS.map((preset) => {
            const chosen = !custom && hours === preset;
            return (
              <button
                key={preset}
                type="button"
                name={`preset-${preset}`}
                aria-pressed={chosen}
                className={`${CHOICE} ${chosen ? CHOSEN : NOT_CHOSEN}`}
                onClick={() => {
                  setCustom(false);
                  apply(enabled, preset);
                }}
              >
                {preset === 1 ? t('set.backup.hour_one') : t('set.backup.hours_n', { n: preset })}
              </button>
            );
          })}
          <button
            type="button"
            name="preset-custom"
            aria-pressed={custom}
            className={`${CHOICE} ${custom ? CHOSEN : NOT_CHOSEN}`}
            onClick={() => {
              setCustom(true);
              setTyped(String(hours));
            }}
          >
            {t('set.backup.custom')}
          </button>
        </div>
        {custom && (
          <div className="mt-3 flex flex-wrap items-end gap-3">
            <Field
              label={t('set.backup.interval')}
              name="autosave-hours"
              type="number"
              inputMode="decimal"
              min={0.25}
              step={0.25}
              value={typed}
              onChange={(e) => onTyped(e.target.value)}
              fieldClassName="w-48"
            />
            <Button name="apply-hours" onClick={() => apply(enabled, hours)}>
              {t('set.backup.apply')}
            </Button>
          </div>
        )}
      </fieldset>
      <p className="backup-status mt-3 text-sm text-slate-600" aria-live="polite">
        {status}
      </p>

      <div className="backup-folder mt-5">
        <p className="text-sm font-semibold text-slate-700">{t('set.backup.folder')}</p>
        <p className="mt-1 text-xs text-slate-500">
          {folderSetting !== '' ? t('set.backup.folder_custom') : t('set.backup.folder_default')}
        </p>
        <div
          dir="ltr"
          className="backup-folder-path mt-1.5 rounded-lg border border-line bg-surface px-3 py-2 font-mono text-xs break-all text-ink select-text"
        >
          {shownFolder !== '' ? shownFolder : '—'}
        </div>
        <div className="mt-3 flex flex-wrap gap-2">
          <Button tone="plain" name="choose-folder" onClick={() => void chooseFolder()}>
            <FolderOpen size={16} aria-hidden />
            {t('set.backup.choose_folder')}
          </Button>
          {folderSetting !== '' && (
            <button
              type="button"
              name="reset-folder"
              className="inline-flex h-10 items-center justify-center gap-2 rounded-lg border border-line bg-white px-4 text-sm font-semibold text-danger hover:bg-danger/5"
              onClick={() => void resetFolder()}
            >
              <RotateCcw size={16} aria-hidden />
              {t('set.backup.reset')}
            </button>
          )}
        </div>
      </div>

      <div className="mt-6 flex flex-wrap gap-3 border-t border-line pt-5">
        <Button name="backup-now" disabled={busy} onClick={onBackupNow}>
          <Save size={16} aria-hidden />
          {t('set.backup.now')}
        </Button>
        <Button tone="plain" name="export" disabled={busy} onClick={onExport}>
          <Download size={16} aria-hidden />
          {t('set.backup.export')}
        </Button>
        <Button tone="plain" name="import" disabled={busy} onClick={() => void onImport()}>
          <Upload size={16} aria-hidden />
          {t('set.backup.import')}
        </Button>
      </div>
      {busy && (
        <p className="backup-busy mt-3 text-sm text-slate-500" aria-live="polite">
          {t('set.backup.busy')}
        </p>
      )}
    </Card>
  );
}
