import './texts';
import { ArrowLeft, Printer } from 'lucide-react';
import { Link, useParams } from 'react-router';
import { entityApi } from '../../data/store/entityApi';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { Card } from '../../shell/widgets/Card';
import { Spinner } from '../../shell/widgets/Spinner';
import { DocumentSheet } from '../documents/DocumentSheet';
import { printDocument } from '../documents/printDocument';
import { useSheet } from '../documents/sheetData';

const STATUSES = ['draft', 'pending', 'accepted', 'rejected'] as const;

/** A quote's printable sheet, its status select and the print button. */
export default function QuoteView() {
  const { id } = useParams();
  const { t } = useI18n();
  const { sheet, setDocument } = useSheet('quote', id);

  const backLink = (
    <Link
      to="/devis"
      className="back-link inline-flex h-9 items-center gap-1.5 rounded-lg border border-line bg-white px-3.5 text-sm font-semibold text-slate-700 hover:bg-surface"
    >
      <ArrowLeft size={16} className="rtl:-scale-x-100" aria-hidden />
      {t('dev.back')}
    </Link>
  );

  if (!sheet) {
    return (
      <section className="screen" data-screen="quote-sheet">
        <PageHeader title={t('dev.title')} subtitle={t('dev.detail')} action={backLink} />
        <div className="p-6">
          <Card className="p-10">
            <Spinner />
          </Card>
        </div>
      </section>
    );
  }

  const { document, sources } = sheet;
  const number = String(document.quote_number ?? '');
  const status = String(document.status ?? '');
  const clientName = sources.client?.name;

  // The quote's status is a record kept by hand: nothing else changes with it.
  const changeStatus = async (next: string) => {
    const previous = document.status;
    setDocument({ status: next });
    try {
      await entityApi.update('quotes', document.id as number, { status: next });
    } catch (error) {
      console.error('[VORN] quote status update failed', error);
      setDocument({ status: previous });
    }
  };

  return (
    <section className="screen" data-screen="quote-sheet">
      <PageHeader
        title={number}
        subtitle={
          clientName !== null && clientName !== undefined
            ? t('dev.for_client', { name: String(clientName) })
            : t('dev.detail')
        }
        action={backLink}
      />
      <div className="space-y-4 p-6">
        <div className="no-print flex flex-wrap items-center justify-between gap-3">
          <label className="flex items-center gap-2 text-sm font-semibold text-slate-700">
            {t('dev.status_label')}
            <select
              className="status-select h-9 rounded-lg border border-line bg-white px-3 text-sm text-ink focus:border-info"
              value={status}
              onChange={(e) => void changeStatus(e.target.value)}
            >
              {!STATUSES.includes(status as (typeof STATUSES)[number]) && <option value={status}>{status}</option>}
              {STATUSES.map((s) => (
                <option key={s} value={s}>
                  {t(`dev.status_${s}`)}
                </option>
              ))}
            </select>
          </label>
          <button
            type="button"
            className="print-button inline-flex h-10 items-center gap-2 rounded-lg bg-[#1E293B] px-4 text-sm font-semibold text-white hover:brightness-110"
            onClick={() => void printDocument(number)}
          >
            <Printer size={16} aria-hidden />
            {t('dev.print')}
          </button>
        </div>
        <DocumentSheet kind="quote" sources={sources} number={number} />
      </div>
    </section>
  );
}
