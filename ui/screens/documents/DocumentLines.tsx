import { FilePlus, FileText, Pencil, Trash2 } from 'lucide-react';
import { memo } from 'react';
import { EmailText } from '../../shell/widgets/EmailText';

// A line of the table of a list of documents, reused in place by its place in
// the list (`LineTable`), with only plain texts for props so that a line whose
// document stays at its place is not drawn again.
// Its links are plain anchors that the list follows through the router
// (`useRowLinks`).

const CELL = 'px-3 py-2 text-ink text-start';
// Dates and amounts stay on one line.
const WHOLE = `${CELL} whitespace-nowrap`;

/** What one line shows, as texts made by the list. */
export interface DocumentLineProps {
  id: number;
  number: string;
  /** The document's sheet. */
  href: string;
  /** The client's name; null when the client is not on file. */
  clientName: string | null;
  clientEmail: string;
  /** The client cell's text when the client is not on file. */
  unknownClient: string;
  issue: string;
  /** The second date's text; undefined for a kind without that column. */
  extraDate?: string;
  amount: string;
  statusLabel: string;
  statusColor: string;
  statusBackground: string;
  /** The link making another document from this one; null where it does not apply. */
  makeFromHref: string | null;
  makeFromTitle: string;
  viewTitle: string;
  deleteTitle: string;
  onRemove: (id: number) => void;
}

/** One document's line of the list's table (`LineTable`); the last cell holds its actions. */
export const DocumentLine = memo(function DocumentLine(line: DocumentLineProps) {
  return (
    <tr className="border-b border-line last:border-0 hover:bg-surface">
      <td className={CELL}>
        <a
          href={line.href}
          className="doc-number inline-flex items-center gap-2 font-semibold whitespace-nowrap text-ink hover:underline"
        >
          <FileText size={16} className="shrink-0 text-slate-400" aria-hidden />
          {line.number}
        </a>
      </td>
      <td className={CELL}>
        {line.clientName === null ? (
          line.unknownClient
        ) : (
          <div className="min-w-32">
            <div className="doc-client-name font-medium">{line.clientName}</div>
            {/* An e-mail breaks after its at sign and before its dots, never inside a word. */}
            {line.clientEmail && (
              <div className="doc-email text-xs text-slate-500" dir="ltr">
                <EmailText email={line.clientEmail} />
              </div>
            )}
          </div>
        )}
      </td>
      <td className={WHOLE}>{line.issue}</td>
      {line.extraDate !== undefined && <td className={WHOLE}>{line.extraDate}</td>}
      <td className={WHOLE}>{line.amount}</td>
      <td className={CELL}>
        <span
          className="status-badge inline-block rounded-full px-2.5 py-0.5 text-xs font-semibold whitespace-nowrap"
          style={{ color: line.statusColor, background: line.statusBackground }}
        >
          {line.statusLabel}
        </span>
      </td>
      <td className="px-3 py-2 text-ink text-end">
        <div className="inline-flex items-center gap-1">
          {line.makeFromHref !== null && (
            <a
              href={line.makeFromHref}
              title={line.makeFromTitle}
              aria-label={line.makeFromTitle}
              className="make-from inline-flex size-8 items-center justify-center rounded-md text-[#10B981] hover:bg-[#10B981]/10"
            >
              <FilePlus size={16} aria-hidden />
            </a>
          )}
          <a
            href={line.href}
            title={line.viewTitle}
            aria-label={line.viewTitle}
            className="inline-flex size-8 items-center justify-center rounded-md text-slate-500 hover:bg-surface hover:text-ink"
          >
            <Pencil size={16} aria-hidden />
          </a>
          <button
            type="button"
            title={line.deleteTitle}
            aria-label={line.deleteTitle}
            onClick={() => line.onRemove(line.id)}
            className="delete-doc inline-flex size-8 items-center justify-center rounded-md text-slate-500 hover:bg-danger/10 hover:text-danger"
          >
            <Trash2 size={16} aria-hidden />
          </button>
        </div>
      </td>
    </tr>
  );
});
