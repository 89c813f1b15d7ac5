import './texts';
import { CircleCheck, Download, Info, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { getAppVersion } from '../../shell/frame/appVersion';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { checkForUpdate, installUpdate, percentOf, type UpdateCheckResult } from '../../shell/frame/updates';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { renderBold } from '../../shell/widgets/renderBold';

const PENDING_VERSION = '…';

/** The running version, loaded once; an answer that arrives after the screen has closed is dropped. */
function useRunningVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let open = true;
    void getAppVersion().then((v) => {
      if (open) setVersion(v);
    });
    return () => {
      open = false;
    };
  }, []);
  return version;
}

export default function AboutScreen() {
  const { t } = useI18n();
  const { toast, confirm } = usePopups();
  const version = useRunningVersion();
  const shown = version ?? PENDING_VERSION;

  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const [percent, setPercent] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  // The click guard reads this rather than the state, so that a second click
  // in the same frame is ignored too.
  const busyRef = useRef(false);
  const markBusy = (value: boolean) => {
    busyRef.current = value;
    setBusy(value);
  };

  const onCheck = useCallback(async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setResult(null);
    const answer = await checkForUpdate();
    setResult(answer);
    switch (answer.status) {
      case 'up-to-date':
        toast({ kind: 'success', message: t('set.update.toast_uptodate', { version: answer.version }) });
        break;
      case 'available':
        toast({ kind: 'info', message: t('set.update.toast_available', { version: answer.version }) });
        break;
      case 'unsupported':
        toast({ kind: 'info', message: t('set.update.toast_desktop') });
        break;
      case 'error':
        toast({ kind: 'error', message: t('set.update.toast_check_fail') });
        break;
    }
    busyRef.current = false;
    setBusy(false);
  }, [t, toast]);

  const onInstall = async () => {
    if (busyRef.current) return;
    const go = await confirm({
      title: t('set.update.install_title'),
      message: t('set.update.install_msg'),
      confirmLabel: t('set.update.install_now'),
      cancelLabel: t('set.update.later'),
    });
    if (go !== true || busyRef.current) return;
    markBusy(true);
    setPercent(0);
    // The host's progress events travel apart from its answer and may trail
    // it: once the answer is in, a late one must not bring the progress back
    // in place of the buttons.
    let answered = false;
    try {
      const outcome = await installUpdate((received, total) => {
        const p = percentOf(received, total);
        if (p !== null && !answered) setPercent(p);
      });
      answered = true;
      if (outcome === 'installed') {
        // The host replaces the program and restarts it: the screen stays busy.
        toast({ kind: 'success', message: t('set.update.installed') });
        return;
      }
      // The second check found nothing newer: nothing was installed.
      const running = version ?? (await getAppVersion());
      setResult({ status: 'up-to-date', version: running });
      toast({ kind: 'success', message: t('set.update.toast_uptodate', { version: running }) });
      setPercent(null);
      markBusy(false);
    } catch (err) {
      answered = true;
      console.error('[VORN] update installation failed', err);
      toast({ kind: 'error', message: t('set.update.install_fail') });
      setPercent(null);
      markBusy(false);
    }
  };

  return (
    <section className="screen" data-screen="about">
      <PageHeader title={t('common.about')} subtitle={t('help.s16.title')} />
      <div className="mx-auto flex max-w-3xl flex-col gap-4 p-6">
        <Card className="about-product flex items-center gap-4 p-5">
          <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-[#4C1D95]">
            <Info className="h-6 w-6 text-white" aria-hidden="true" />
          </div>
          <div className="min-w-0">
            <h2 className="text-lg font-extrabold text-ink">Tavrune Manager</h2>
            <p className="about-version text-sm text-slate-600">
              {renderBold(t('help.s16.i1.a1', { version: shown }))}
            </p>
          </div>
        </Card>

        <Card className="about-update p-5">
          <div className="flex items-center gap-2">
            <RefreshCw className="h-5 w-5 text-primary" aria-hidden="true" />
            <h2 className="text-base font-bold text-ink">{t('set.update.title')}</h2>
          </div>
          <p className="about-update-desc mt-2 text-sm leading-relaxed text-slate-600">
            {t('set.update.desc_a')} <strong className="text-ink">{shown}</strong>
            {t('set.update.desc_b')}
          </p>

          {percent !== null ? (
            <div className="about-progress mt-4" role="status">
              <div className="flex items-center justify-between text-sm font-semibold text-ink">
                <span>{t('set.update.downloading')}</span>
                <span className="about-percent" dir="ltr">
                  {percent}%
                </span>
              </div>
              <div className="mt-2 h-2 w-full overflow-hidden rounded-full bg-slate-200">
                <div className="h-full rounded-full bg-[#FF6B00] transition-all" style={{ width: `${percent}%` }} />
              </div>
            </div>
          ) : (
            <div className="mt-4 flex flex-wrap items-center gap-2">
              <Button className="about-check" disabled={busy} onClick={() => void onCheck()}>
                <RefreshCw className={`h-4 w-4 ${busy && result === null ? 'animate-spin' : ''}`} aria-hidden="true" />
                {busy && result === null ? t('set.update.checking') : t('set.update.check')}
              </Button>
              {result?.status === 'available' && (
                <Button tone="dark" className="about-install" disabled={busy} onClick={() => void onInstall()}>
                  <Download className="h-4 w-4" aria-hidden="true" />
                  {t('set.update.install_version', { version: result.version })}
                </Button>
              )}
            </div>
          )}

          {percent === null && result !== null && <ResultLine result={result} />}
        </Card>
      </div>
    </section>
  );
}

function ResultLine({ result }: { result: UpdateCheckResult }) {
  const { t } = useI18n();
  switch (result.status) {
    case 'up-to-date':
      return (
        <p className="about-result mt-3 flex items-center gap-2 text-sm font-semibold text-[#065F46]">
          <CircleCheck className="h-4 w-4" aria-hidden="true" />
          {t('set.update.uptodate')}
        </p>
      );
    case 'available':
      return (
        <div className="about-result mt-3 rounded-lg border border-[#10B981]/30 bg-[#10B981]/5 p-3 text-sm text-ink">
          <p className="font-bold">{t('set.update.available', { version: result.version })}</p>
          {result.notes !== '' && (
            <p className="about-notes mt-1 whitespace-pre-line" dir="auto">
              {result.notes}
            </p>
          )}
        </div>
      );
    case 'error':
      return <p className="about-result mt-3 text-sm text-slate-500">{t('set.update.check_failed')}</p>;
    case 'unsupported':
      return <p className="about-result mt-3 text-sm text-slate-500">{t('set.update.desktop_only')}</p>;
  }
}
