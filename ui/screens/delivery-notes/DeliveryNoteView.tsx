import './texts';
import { ArrowLeft, FilePlus, Printer } from 'lucide-react';
import { Link, useParams } from 'react-router';
import { changeDeliveryStatus } from '../../data/ops/deliveryNotes';
import { StockShortage, stockShortMessage } from '../../data/rules/deliveryNotes';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { Card } from '../../shell/widgets/Card';
import { Spinner } from '../../shell/widgets/Spinner';
import { DocumentSheet } from '../documents/DocumentSheet';
import { printDocument } from '../documents/printDocument';
import { useSheet } from '../documents/sheetData';
import { invoiceFromNotePath } from './kind';

const STATUSES = ['delivered', 'draft'] as const;

/**
 * A delivery note's printable sheet with its status: a badge once invoiced
 * (by its mark or by an invoice that refers to it), else the delivered/draft
 * select that moves the stock with the status.
 */
export default function DeliveryNoteView() {
  const { id } = useParams();
  const { t } = useI18n();
  const popups = usePopups();
  const { sheet, setDocument } = useSheet('delivery_note', id);

  const backLink = (
    <Link
      to="/bons-livraison"
      className="back-link inline-flex h-9 items-center gap-1.5 rounded-lg border border-line bg-white px-3.5 text-sm font-semibold text-slate-700 hover:bg-surface"
    >
      <ArrowLeft size={16} className="rtl:-scale-x-100" aria-hidden />
      {t('bl.back')}
    </Link>
  );

  if (!sheet) {
    return (
      <section className="screen" data-screen="delivery-note-sheet">
        <PageHeader title={t('bl.title')} subtitle={t('bl.detail')} action={backLink} />
        <div className="p-6">
          <Card className="p-10">
            <Spinner />
          </Card>
        </div>
      </section>
    );
  }

  const { document, sources } = sheet;
  const invoice = sheet.invoiceFromNote ?? null;
  const number = String(document.delivery_number ?? '');
  const status = String(document.status ?? '');
  const invoiced = status === 'invoiced' || invoice !== null;
  const clientName = sources.client?.name;

  const changeStatus = async (next: string) => {
    if (next === status || (next !== 'delivered' && next !== 'draft')) return;
    if (next === 'draft') {
      const yes = await popups.confirm({
        title: t('bl.revert_title'),
        message: t('bl.revert_msg'),
        confirmLabel: t('bl.revert_yes'),
        cancelLabel: t('common.cancel'),
      });
      if (!yes) return;
    }
    const previous = document.status;
    setDocument({ status: next });
    try {
      await changeDeliveryStatus(Number(document.id), next);
    } catch (error) {
      setDocument({ status: previous });
      if (error instanceof StockShortage) {
        popups.toast({ kind: 'error', message: stockShortMessage(t, error.short) });
        return;
      }
      console.error('[VORN] delivery note status update failed', error);
      popups.toast({ kind: 'error', message: t('bl.status_err') });
    }
  };

  const actions = (
    <div className="flex flex-wrap items-center gap-2">
      {status === 'delivered' && !invoiced && (
        <Link
          to={invoiceFromNotePath(document.id)}
          className="create-invoice inline-flex h-9 items-center gap-1.5 rounded-lg bg-[#10B981] px-3.5 text-sm font-semibold text-white hover:brightness-95"
        >
          <FilePlus size={16} aria-hidden />
          {t('bl.create_invoice')}
        </Link>
      )}
      {backLink}
    </div>
  );

  return (
    <section className="screen" data-screen="delivery-note-sheet">
      <PageHeader
        title={number}
        subtitle={
          clientName !== null && clientName !== undefined
            ? t('bl.for_client', { name: String(clientName) })
            : t('bl.detail')
        }
        action={actions}
      />
      <div className="space-y-4 p-6">
        {invoice && (
          <div className="invoiced-banner no-print rounded-xl border border-[#10B981]/40 bg-[#10B981]/10 p-4 text-sm text-ink">
            {t('bl.invoice_linked')}{' '}
            <Link to={`/invoices/${String(invoice.id)}`} className="font-semibold text-[#047857] underline">
              {String(invoice.invoice_number ?? '')}
            </Link>
          </div>
        )}
        <div className="no-print flex flex-wrap items-center justify-between gap-3">
          <div className="flex items-center gap-2 text-sm font-semibold text-slate-700">
            <span id="bl-status-label">{t('bl.status_label')}</span>
            {invoiced ? (
              <span className="invoiced-badge inline-block rounded-full bg-[#10B981]/10 px-3 py-1 text-xs font-semibold text-[#10B981]">
                {t('bl.status_invoiced')}
              </span>
            ) : (
              <select
                aria-labelledby="bl-status-label"
                className="status-select h-9 rounded-lg border border-line bg-white px-3 text-sm text-ink focus:border-info"
                value={status}
                onChange={(e) => void changeStatus(e.target.value)}
              >
                {!STATUSES.includes(status as (typeof STATUSES)[number]) && <option value={status}>{status}</option>}
                {STATUSES.map((s) => (
                  <option key={s} value={s}>
                    {t(`bl.status_${s}`)}
                  </option>
                ))}
              </select>
            )}
          </div>
          <button
            type="button"
            className="print-button inline-flex h-10 items-center gap-2 rounded-lg bg-[#1E293B] px-4 text-sm font-semibold text-white hover:brightness-110"
            onClick={() => void printDocument(number)}
          >
            <Printer size={16} aria-hidden />
            {t('bl.print')}
          </button>
        </div>
        <DocumentSheet kind="delivery_note" sources={sources} number={number} />
      </div>
    </section>
  );
}
