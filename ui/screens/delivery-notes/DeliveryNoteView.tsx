import './texts';
import { FilePlus } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { changeDeliveryStatus } from '../../data/ops/deliveryNotes';
import { StockShortage, stockShortMessage } from '../../data/rules/deliveryNotes';
import { useI18n } from '../../i18n/I18nProvider';
import { usePopups } from '../../shell/frame/popups';
import { DocumentView } from '../documents/DocumentView';
import type { LoadedSheet } from '../documents/sheetData';
import { invoiceFromNotePath } from './kind';

const STATUSES = ['delivered', 'draft'] as const;
type NoteStatus = (typeof STATUSES)[number];

const TEXTS = {
  back: 'bl.back',
  title: 'bl.title',
  detail: 'bl.detail',
  forClient: 'bl.for_client',
  status: 'bl.status_label',
  print: 'bl.print',
};

/**
 * A delivery note's printable sheet with its status: a badge once invoiced
 * (by its mark or by an invoice that refers to it), else the delivered/draft
 * select that moves the stock with the status.
 */
export default function DeliveryNoteView() {
  const { t } = useI18n();
  const popups = usePopups();

  const allowChange = async (next: string, status: string) => {
    if (next === status || (next !== 'delivered' && next !== 'draft')) return false;
    if (next !== 'draft') return true;
    return popups.confirm({
      title: t('bl.revert_title'),
      message: t('bl.revert_msg'),
      confirmLabel: t('bl.revert_yes'),
      cancelLabel: t('common.cancel'),
    });
  };

  // A shortage is the expected refusal: its toast says what is missing, with no console line.
  const onFailure = (error: unknown) => {
    if (error instanceof StockShortage) {
      popups.toast({ kind: 'error', message: stockShortMessage(t, error.short) });
      return true;
    }
    popups.toast({ kind: 'error', message: t('bl.status_err') });
    return false;
  };

  const slots = (sheet: LoadedSheet, status: string) => {
    const { document } = sheet;
    const invoice = sheet.invoiceFromNote ?? null;
    const invoiced = status === 'invoiced' || invoice !== null;
    return {
      actions: (backLink: ReactNode) => (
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
      ),
      banner: invoice && (
        <div className="invoiced-banner no-print rounded-xl border border-[#10B981]/40 bg-[#10B981]/10 p-4 text-sm text-ink">
          {t('bl.invoice_linked')}{' '}
          <Link to={`/invoices/${String(invoice.id)}`} className="font-semibold text-[#047857] underline">
            {String(invoice.invoice_number ?? '')}
          </Link>
        </div>
      ),
      badge: invoiced ? (
        <span className="invoiced-badge inline-block rounded-full bg-[#10B981]/10 px-3 py-1 text-xs font-semibold text-[#10B981]">
          {t('bl.status_invoiced')}
        </span>
      ) : undefined,
    };
  };

  return (
    <DocumentView
      kind="delivery_note"
      screen="delivery-note-sheet"
      backTo="/bons-livraison"
      texts={TEXTS}
      numberColumn="delivery_number"
      statuses={STATUSES}
      statusText={(s) => `bl.status_${s}`}
      statusLabelId="bl-status-label"
      // Only the offered statuses get past allowChange.
      saveStatus={(noteId, next) => changeDeliveryStatus(noteId, next as NoteStatus)}
      failureLog="[VORN] delivery note status update failed"
      allowChange={allowChange}
      onFailure={onFailure}
      slots={slots}
    />
  );
}
