import './mobileTexts';
import { Share2, Smartphone } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { usePopups } from '../shell/frame/popups';
import { Card } from '../shell/widgets/Card';
import {
  DEFAULT_PORT,
  errorText,
  getMonitorStatus,
  PIN_MASK,
  PIN_MAX_LENGTH,
  portFromInput,
  portToSend,
  saveMonitorSettings,
  type MonitorStatus,
} from './consultation';
import { QrCode } from './QrCode';

const CAPTION = 'mb-1.5 block text-sm font-semibold text-slate-700';
const INPUT =
  'h-10 w-full rounded-lg border border-line bg-white px-3 text-sm text-ink placeholder:text-slate-400 focus:border-primary disabled:bg-surface disabled:text-slate-500';

/**
 * The Settings screen's phone consultation card: switches the local-network
 * consultation service on and off, with its port and PIN, and shows the
 * address a phone opens, as text and as a QR code.
 *
 * The PIN field shows a mask when the host reports a PIN: while the field is
 * untouched, Start and Stop ask the host to keep that PIN, so saving never
 * opens the data to the network unless the user empties the field.
 */
export function ConsultationCard() {
  const { t } = useI18n();
  const { toast } = usePopups();
  const [status, setStatus] = useState<MonitorStatus | null>(null);
  const [port, setPort] = useState(DEFAULT_PORT);
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);
  // Whether the PIN field still shows the mask the card put there.
  const pinTouched = useRef(true);
  // A second click before the re-render must see the first one under way.
  const working = useRef(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    void getMonitorStatus().then((s) => {
      if (!live.current || !s) return;
      setStatus(s);
      setPort(s.port);
      if (s.pin_set) {
        setPin(PIN_MASK);
        pinTouched.current = false;
      }
    });
    return () => {
      live.current = false;
    };
  }, []);

  const running = status?.running === true;

  /** The PIN to send, and whether the host must keep the one it has. */
  function pinToSend(): { pin: string; keep: boolean } {
    if (!pinTouched.current && pin === PIN_MASK) return { pin: '', keep: true };
    return { pin: pin.trim(), keep: false };
  }

  async function start() {
    if (working.current) return;
    working.current = true;
    setBusy(true);
    try {
      const { pin: p, keep } = pinToSend();
      const s = await saveMonitorSettings(true, portToSend(port), p, keep);
      if (!live.current) return;
      setStatus(s);
      setPort(s.port);
      setPin(s.pin_set ? PIN_MASK : '');
      pinTouched.current = !s.pin_set;
      if (s.running) toast({ kind: 'success', message: t('set.mobile.started') });
      else toast({ kind: 'error', message: t('set.mobile.start_fail') });
    } catch (err) {
      if (live.current) toast({ kind: 'error', message: errorText(err) || t('set.mobile.start_fail') });
    } finally {
      working.current = false;
      if (live.current) setBusy(false);
    }
  }

  async function stop() {
    if (working.current) return;
    working.current = true;
    setBusy(true);
    try {
      const { pin: p, keep } = pinToSend();
      const s = await saveMonitorSettings(false, port, p, keep);
      if (!live.current) return;
      setStatus(s);
      toast({ kind: 'success', message: t('set.mobile.stopped') });
    } catch (err) {
      if (live.current) toast({ kind: 'error', message: errorText(err) || t('set.mobile.error') });
    } finally {
      working.current = false;
      if (live.current) setBusy(false);
    }
  }

  return (
    <Card className="consultation-card p-6 lg:col-span-2" data-card="consultation">
      <h2 className="flex items-center gap-2 text-lg font-bold text-ink">
        <Smartphone size={18} className="text-primary" aria-hidden />
        {t('set.mobile.title')}
      </h2>
      <p className="mt-1 text-sm text-slate-500">
        {t('set.mobile.desc_a')}
        <strong>{t('set.mobile.desc_readonly')}</strong>
        {t('set.mobile.desc_b')}
      </p>

      <div className="mt-5 grid grid-cols-1 gap-6 md:grid-cols-2">
        <div className="space-y-4">
          <label className="flex items-center gap-2 text-sm font-semibold text-ink">
            <input
              type="checkbox"
              name="monitor-enabled"
              className="h-4 w-4 accent-primary"
              checked={running}
              disabled={busy}
              onChange={(e) => void (e.target.checked ? start() : stop())}
            />
            {t('set.mobile.enable')}
          </label>

          <div className="grid grid-cols-1 gap-3">
            <label className="block">
              <span className={CAPTION}>{t('set.mobile.port')}</span>
              <input
                name="monitor-port"
                inputMode="numeric"
                dir="auto"
                className={INPUT}
                value={port === 0 ? '' : String(port)}
                disabled={running}
                onChange={(e) => setPort(portFromInput(e.target.value))}
              />
            </label>
            <label className="block">
              <span className={CAPTION}>{t('set.mobile.pin')}</span>
              <input
                name="monitor-pin"
                type="password"
                autoComplete="new-password"
                maxLength={PIN_MAX_LENGTH}
                dir="auto"
                className={INPUT}
                placeholder={t('set.mobile.pin_placeholder')}
                value={pin}
                disabled={running}
                // Typing into the untouched mask replaces it whole.
                onFocus={(e) => {
                  if (!pinTouched.current) e.currentTarget.select();
                }}
                onChange={(e) => {
                  pinTouched.current = true;
                  setPin(e.target.value.slice(0, PIN_MAX_LENGTH));
                }}
              />
            </label>
          </div>

          <div className="flex flex-wrap gap-3">
            <button
              type="button"
              name="monitor-start"
              className="inline-flex h-10 items-center gap-2 rounded-lg bg-primary px-4 text-sm font-bold text-white disabled:opacity-50"
              disabled={busy || running}
              onClick={() => void start()}
            >
              <Share2 size={16} aria-hidden />
              {running ? t('set.mobile.started_btn') : t('set.mobile.start')}
            </button>
            {running && (
              <button
                type="button"
                name="monitor-stop"
                className="inline-flex h-10 items-center rounded-lg border border-line bg-white px-4 text-sm font-bold text-danger disabled:opacity-50"
                disabled={busy}
                onClick={() => void stop()}
              >
                {t('set.mobile.stop')}
              </button>
            )}
          </div>
        </div>

        {running && status ? (
          <div
            className="monitor-running flex flex-col items-center gap-3 rounded-xl border border-ok/30 bg-ok/5 p-5 text-center"
            data-state="running"
          >
            <p className="flex items-center gap-2 text-sm font-semibold text-ok-ink">
              <span className="h-2 w-2 rounded-full bg-ok" aria-hidden />
              {t('set.mobile.active', { port: String(status.port) })}
            </p>
            <QrCode value={status.url} size={180} />
            <p className="text-xs text-slate-500">{t('set.mobile.scan')}</p>
            <div className="w-full">
              <p className="text-[11px] font-semibold tracking-wide text-slate-500 uppercase">
                {t('set.mobile.address_label')}
              </p>
              <code
                className="monitor-url mt-1 block rounded-lg border border-line bg-white px-3 py-2 font-mono text-sm break-all text-ink select-all"
                dir="ltr"
                onClick={(e) => {
                  const range = document.createRange();
                  range.selectNodeContents(e.currentTarget);
                  const selection = window.getSelection();
                  selection?.removeAllRanges();
                  selection?.addRange(range);
                }}
              >
                {status.url}
              </code>
            </div>
            {status.pin_set && <p className="text-xs text-slate-500">{t('set.mobile.pin_required')}</p>}
          </div>
        ) : (
          <div
            className="monitor-offline flex min-h-[10rem] flex-col items-center justify-center gap-3 rounded-xl border border-dashed border-line bg-slate-50 p-5 text-center"
            data-state="stopped"
          >
            <Smartphone size={28} className="text-slate-300" aria-hidden />
            <p className="text-sm text-slate-500">{t('set.mobile.offline')}</p>
          </div>
        )}
      </div>
    </Card>
  );
}
