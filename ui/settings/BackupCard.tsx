import './texts';
import { DatabaseBackup, Download, Upload } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { usePopups } from '../shell/frame/popups';
import { Button } from '../shell/widgets/Button';
import { Card } from '../shell/widgets/Card';
import { exportData, importData, type BackupOutcome } from './backupFiles';

/**
 * The Settings screen's backup card: the export of the whole shop to a file
 * and the merge of such a file, one at a time, each ending with a toast of
 * its outcome.
 */
export function BackupCard() {
  const { t } = useI18n();
  const { confirm, toast } = usePopups();
  const [busy, setBusy] = useState(false);
  // The mark as of now, for a second click that comes before the re-render.
  const running = useRef(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  async function run(operation: () => Promise<BackupOutcome>) {
    running.current = true;
    setBusy(true);
    try {
      const { ok, message } = await operation();
      toast({ kind: ok ? 'success' : 'error', message });
    } finally {
      running.current = false;
      if (live.current) setBusy(false);
    }
  }

  function onExport() {
    if (running.current) return;
    void run(exportData);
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
    await run(importData);
  }

  return (
    <Card className="backup-card p-6">
      <h2 className="flex items-center gap-3 text-lg font-bold text-ink">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-accent/10 text-accent">
          <DatabaseBackup size={20} aria-hidden />
        </span>
        {t('set.backup.title')}
      </h2>
      <div className="mt-4 flex flex-wrap gap-3">
        <Button name="export" disabled={busy} onClick={onExport}>
          <Download size={16} aria-hidden />
          {t('set.backup.export')}
        </Button>
        <Button name="import" disabled={busy} onClick={() => void onImport()}>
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
