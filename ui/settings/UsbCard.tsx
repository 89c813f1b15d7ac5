import './texts';
import './usbCardTexts';
import { RefreshCw, Usb } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { usePopups } from '../shell/frame/popups';
import { errorText, isDesktop, listUsbDrives, prepareUsbFolder, type UsbDrive } from '../shell/host/native';
import { Button } from '../shell/widgets/Button';
import { Card } from '../shell/widgets/Card';
import { approveDrive, saveAutosaveSettings } from './autosave';
import { textIsolate } from '../shell/format';

export interface UsbCardProps {
  /** Called once a drive became the backup folder, so the backup card shows it. */
  onFolderChanged?: () => void;
  className?: string;
}

/**
 * The Settings screen's USB card: lists the removable drives on demand and
 * makes one of them the automatic backup folder.
 */
export function UsbCard({ onFolderChanged, className = '' }: UsbCardProps) {
  const { t } = useI18n();
  const { toast } = usePopups();
  const [drives, setDrives] = useState<UsbDrive[]>([]);
  const [scanning, setScanning] = useState(false);
  // The mark as of now, for a second click that comes before the re-render.
  const scanRunning = useRef(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  async function scan() {
    if (scanRunning.current) return;
    scanRunning.current = true;
    setScanning(true);
    try {
      if (!isDesktop()) {
        toast({ kind: 'error', message: t('set.folder.desktop_only') });
        return;
      }
      const found = await listUsbDrives();
      if (!live.current) return;
      setDrives(found);
      if (found.length === 0) toast({ kind: 'info', message: t('set.usb.none') });
    } catch (err) {
      console.error('[usb] failed to scan drives', errorText(err));
      toast({ kind: 'error', message: t('set.usb.scan_fail') });
    } finally {
      scanRunning.current = false;
      if (live.current) setScanning(false);
    }
  }

  async function use(drive: UsbDrive) {
    try {
      const folder = await prepareUsbFolder(drive.path);
      saveAutosaveSettings({ folder });
      if (drive.volume_id) approveDrive(drive.volume_id);
      if (live.current) onFolderChanged?.();
      toast({ kind: 'success', message: t('set.usb.set', { folder: textIsolate(folder) }) });
    } catch (err) {
      console.error('[usb] failed to use the drive for backup', errorText(err));
      toast({ kind: 'error', message: t('set.usb.set_fail') });
    }
  }

  return (
    <Card className={`usb-card p-6 ${className}`.trim()}>
      <h2 className="flex items-center gap-3 text-lg font-bold text-ink">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-accent/10 text-accent">
          <Usb size={20} aria-hidden />
        </span>
        {t('set.usb.title')}
      </h2>
      <p className="mt-2 text-sm text-slate-600">{t('set.usb.desc')}</p>
      <div className="mt-4">
        <Button name="usb-scan" disabled={scanning} onClick={() => void scan()}>
          <RefreshCw size={16} aria-hidden className={scanning ? 'animate-spin' : undefined} />
          {t('set.usb.scan')}
        </Button>
      </div>
      {drives.length > 0 && (
        <ul className="usb-drives mt-4 divide-y divide-line rounded-lg border border-line">
          {drives.map((drive) => (
            <li key={drive.path} className="usb-drive flex flex-wrap items-center justify-between gap-3 p-3">
              <div className="min-w-0">
                <p className="usb-path font-mono text-sm break-all text-ink" dir="ltr">
                  {drive.path}
                </p>
                <p className="usb-label text-sm text-slate-500">
                  {drive.label || t('set.usb.no_label')}
                  {!drive.writable && ` — ${t('set.usb.read_only')}`}
                </p>
              </div>
              <Button name="usb-use" tone="primary" disabled={!drive.writable} onClick={() => void use(drive)}>
                {t('set.usb.use')}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
