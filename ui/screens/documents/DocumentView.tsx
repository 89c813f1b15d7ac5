import { ArrowLeft, Printer } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link, useParams } from 'react-router';
import type { DocumentKind } from '../../data/rules/documents';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { Card } from '../../shell/widgets/Card';
import { Spinner } from '../../shell/widgets/Spinner';
import { DocumentSheet } from './DocumentSheet';
import { printDocument } from './printDocument';
import { type LoadedSheet, useSheet } from './sheetData';
import { textIsolate } from '../../shell/format';

/** The sheet screen's texts, as message keys. */
export interface DocumentViewTexts {
  back: string;
  /** The header's title while the document loads. */
  title: string;
  /** The header's subtitle while loading and for a document without a client. */
  detail: string;
  /** The subtitle naming the client ({name}). */
  forClient: string;
  status: string;
  print: string;
}

/** What a kind adds around the shared parts, given the loaded sheet and its status. */
export interface DocumentViewSlots {
  /** The header's actions, given the back link; the back link alone by default. */
  actions?: (backLink: ReactNode) => ReactNode;
  /** Shown above the status row. */
  banner?: ReactNode;
  /** Shown in place of the status select (a status that can no longer change). */
  badge?: ReactNode;
}

export interface DocumentViewProps {
  kind: DocumentKind;
  /** The screen's name on its root element. */
  screen: string;
  /** The list the back link returns to. */
  backTo: string;
  /** False when the loading header shows no back link. */
  backWhileLoading?: boolean;
  texts: DocumentViewTexts;
  /** The document's column holding its number. */
  numberColumn: string;
  /** The statuses the select offers, in order, and the message key of each. */
  statuses: readonly string[];
  statusText: (status: string) => string;
  /** With an id, the status label is a separate element naming the select; else a label around it. */
  statusLabelId?: string;
  /** Stores the new status of the document with this id. */
  saveStatus: (id: number, next: string) => Promise<unknown>;
  /** The console line of a failed status change. */
  failureLog: string;
  /** Asked before a change is shown: false leaves the status as it is. */
  allowChange?: (next: string, current: string) => Promise<boolean>;
  /**
   * Told of a failed change once the old status is back; true when the
   * failure was an expected refusal that needs no console line.
   */
  onFailure?: (error: unknown) => boolean;
  slots?: (sheet: LoadedSheet, status: string) => DocumentViewSlots;
}

/**
 * A document's printable sheet, its status select and the print button. The
 * select shows the new status at once and puts the old one back when storing
 * it fails.
 */
export function DocumentView(props: DocumentViewProps) {
  const { kind, screen, texts, statuses } = props;
  const { id } = useParams();
  const { t } = useI18n();
  const { sheet, setDocument } = useSheet(kind, id);

  const backLink = (
    <Link
      to={props.backTo}
      className="back-link inline-flex h-9 items-center gap-1.5 rounded-lg border border-line bg-white px-3.5 text-sm font-semibold text-slate-700 hover:bg-surface"
    >
      <ArrowLeft size={16} className="rtl:-scale-x-100" aria-hidden />
      {t(texts.back)}
    </Link>
  );

  if (!sheet) {
    return (
      <section className="screen" data-screen={screen}>
        <PageHeader
          title={t(texts.title)}
          subtitle={t(texts.detail)}
          action={props.backWhileLoading === false ? undefined : backLink}
        />
        <div className="p-6">
          <Card className="p-10">
            <Spinner />
          </Card>
        </div>
      </section>
    );
  }

  const { document, sources } = sheet;
  const number = String(document[props.numberColumn] ?? '');
  const status = String(document.status ?? '');
  const clientName = sources.client?.name;
  const slots = props.slots?.(sheet, status) ?? {};

  const changeStatus = async (next: string) => {
    if (props.allowChange && !(await props.allowChange(next, status))) return;
    const previous = document.status;
    setDocument({ status: next });
    try {
      await props.saveStatus(Number(document.id), next);
    } catch (error) {
      setDocument({ status: previous });
      if (props.onFailure?.(error)) return;
      console.error(props.failureLog, error);
    }
  };

  const statusControl = slots.badge ?? (
    <select
      aria-labelledby={props.statusLabelId}
      className="status-select h-9 rounded-lg border border-line bg-white px-3 text-sm text-ink focus:border-info"
      value={status}
      onChange={(e) => void changeStatus(e.target.value)}
    >
      {!statuses.includes(status) && <option value={status}>{status}</option>}
      {statuses.map((s) => (
        <option key={s} value={s}>
          {t(props.statusText(s))}
        </option>
      ))}
    </select>
  );

  return (
    <section className="screen" data-screen={screen}>
      <PageHeader
        title={number}
        subtitle={
          clientName !== null && clientName !== undefined
            ? t(texts.forClient, { name: textIsolate(clientName) })
            : t(texts.detail)
        }
        action={slots.actions ? slots.actions(backLink) : backLink}
      />
      <div className="space-y-4 p-6">
        {slots.banner}
        <div className="no-print flex flex-wrap items-center justify-between gap-3">
          {props.statusLabelId ? (
            <div className="flex items-center gap-2 text-sm font-semibold text-slate-700">
              <span id={props.statusLabelId}>{t(texts.status)}</span>
              {statusControl}
            </div>
          ) : (
            <label className="flex items-center gap-2 text-sm font-semibold text-slate-700">
              {t(texts.status)}
              {statusControl}
            </label>
          )}
          <button
            type="button"
            className="print-button inline-flex h-10 items-center gap-2 rounded-lg bg-[#1E293B] px-4 text-sm font-semibold text-white hover:brightness-110"
            onClick={() => void printDocument(number)}
          >
            <Printer size={16} aria-hidden />
            {t(texts.print)}
          </button>
        </div>
        <DocumentSheet kind={kind} sources={sources} number={number} />
      </div>
    </section>
  );
}
