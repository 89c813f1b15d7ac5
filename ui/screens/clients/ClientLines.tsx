import { Check, Pencil, Trash2 } from 'lucide-react';
import { WholeValues } from '../../shell/widgets/WholeValues';
import { EmailText } from '../../shell/widgets/EmailText';
import { memo, type ReactNode } from 'react';
import { capitalizeWords, paysByCheque, type ClientRow } from '../../data/rules/clients';
import { fromCents } from '../../data/rules/money';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { formatDate, formatMoney } from '../../shell/format';
import { APART, UNDER, type HeadColumn } from '../../shell/widgets/DataTable';
import { IconButton } from '../../shell/widgets/IconButton';
import { LineTable } from '../../shell/widgets/LineTable';
import { Pill } from '../../shell/widgets/Pill';
import { useRowLinks } from '../../shell/widgets/useRowLinks';

// The clients table: each line a memoised component reused in place by its
// place in the list (`LineTable`), its two links plain anchors followed
// through the router (`useRowLinks`).

type Client = RowOf<'clients'>;
type Translate = ReturnType<typeof useI18n>['t'];

// A narrow padding: the columns stay within the card of the default window
// with nine-digit amounts, and no action lies beyond its edge.
const CELL = 'px-1.5 py-2 text-ink text-start';

interface LineProps {
  row: ClientRow;
  t: Translate;
  /** The address of the clients' screens, "#/clients" under the hash router. */
  base: string;
  onEdit: (row: ClientRow) => void;
  onRemove: (client: Client) => void;
}

const ClientLine = memo(function ClientLine({ row, t, base, onEdit, onRemove }: LineProps) {
  const { client, figures } = row;
  const hasMethod = Boolean(row.method) || row.hasCheques;
  const method = row.method ? (
    <Pill tone="neutral" wrap>
      {capitalizeWords(row.method)}
    </Pill>
  ) : row.hasCheques ? (
    <Pill tone="neutral">{t('cli.cheque')}</Pill>
  ) : (
    '—'
  );
  const paidDate = client.paid_date ? formatDate(client.paid_date) : '';
  return (
    <tr className="border-b border-line last:border-0 hover:bg-surface">
      <td className={CELL}>
        <div className="max-w-48 min-w-28 break-words">
          <a
            href={`${base}/${client.id}`}
            title={t('cli.history_title')}
            className="cli-name font-bold text-ink hover:text-primary"
          >
            {client.name}
          </a>
          {client.email && (
            <p className="cli-email text-xs [overflow-wrap:anywhere] text-slate-500" dir="ltr">
              <EmailText email={client.email} />
            </p>
          )}
          {client.phone && (
            <p className="cli-phone truncate text-xs text-slate-500" dir="ltr" title={client.phone}>
              {client.phone}
            </p>
          )}
          {client.added_date && (
            <p className="cli-added text-xs whitespace-nowrap text-slate-400">
              {t('cli.added', { date: client.added_date })}
            </p>
          )}
          {/* Under the name where the payment column is not drawn apart; nothing when there is no method. */}
          {hasMethod && <div className={`cli-method-under mt-1 ${UNDER}`}>{method}</div>}
        </div>
      </td>
      <td className={`${CELL} cli-method ${APART}`}>{method}</td>
      <td className={`${CELL} cli-last-invoice whitespace-nowrap`}>
        {row.lastInvoice ? formatDate(row.lastInvoice) : '—'}
        {paidDate && <div className={`cli-paid-date-under mt-1 ${UNDER}`}>{paidDate}</div>}
      </td>
      <td className={`${CELL} cli-paid-date whitespace-nowrap ${APART}`}>{paidDate || '—'}</td>
      <td className={`${CELL} cli-total whitespace-nowrap`}>{formatMoney(client.total_amount)}</td>
      <td className={`${CELL} cli-paid whitespace-nowrap font-semibold text-ok`}>{formatMoney(client.paid_amount)}</td>
      <td className={`${CELL} cli-remaining`}>
        <div>
          {figures.remaining <= 0 ? (
            <Pill tone="ok">
              <Check size={12} className="me-1" aria-hidden />
              {t(paysByCheque(row) ? 'cli.settled' : 'cli.paid_label')}
            </Pill>
          ) : (
            <Pill tone="warn">{formatMoney(fromCents(figures.remaining))}</Pill>
          )}
          {figures.chequeDebt > 0 && (
            <p className="cli-dont-cheques mt-1 text-xs font-semibold text-info">
              <WholeValues t={t} k="cli.dont_cheques" vars={{ amount: formatMoney(fromCents(figures.chequeDebt)) }} />
            </p>
          )}
        </div>
      </td>
      <td className={CELL}>
        <a
          href={`${base}/${client.id}/payments`}
          className="cli-payments text-xs font-semibold text-info hover:underline"
        >
          {t('cli.history_payments')}
        </a>
      </td>
      <td className="px-1.5 py-2 text-ink text-end">
        <div className="inline-flex gap-1">
          <IconButton icon={Pencil} label={t('cli.edit_settle')} tone="info" small onClick={() => onEdit(row)} />
          <IconButton icon={Trash2} label={t('common.delete')} tone="danger" small onClick={() => onRemove(client)} />
        </div>
      </td>
    </tr>
  );
});

const HEADERS = [
  'cli.col_client',
  'cli.col_payment',
  'cli.col_last_invoice',
  'cli.col_paid_date',
  'cli.col_total',
  'cli.col_paid',
  'cli.col_remaining',
  'cli.col_payment_history',
  'cli.col_actions',
] as const;

const NARROW = new Set<string>(['cli.col_payment_history', 'cli.col_actions']);
const UNDER_COLUMNS = new Set<string>(['cli.col_payment', 'cli.col_paid_date']);

/** The nine columns of the clients list over `rows`, or `empty` across the table when there is none. */
export function ClientTable({
  rows,
  empty,
  onEdit,
  onRemove,
}: {
  rows: readonly ClientRow[];
  empty: ReactNode;
  /** Both kept the same from one drawing to the next, so the lines that stay are not drawn again. */
  onEdit: (row: ClientRow) => void;
  onRemove: (client: Client) => void;
}) {
  const { t } = useI18n();
  const links = useRowLinks();
  const base = links.href('/clients');
  const columns: HeadColumn[] = HEADERS.map((key) => ({
    header: t(key),
    align: key === 'cli.col_actions' ? 'end' : 'start',
    // Narrow columns: their one-word headers keep their letters as written,
    // no wider than the links and buttons under them.
    headerClassName: NARROW.has(key) ? 'normal-case tracking-normal' : undefined,
    // Where the nine columns do not fit side by side, the payment method goes
    // under the client and the date fully paid under the last invoice.
    under: UNDER_COLUMNS.has(key),
  }));
  const lines = rows.map((row) => ({ row, t, base, onEdit, onRemove }));
  return <LineTable columns={columns} line={ClientLine} lines={lines} empty={empty} dense onClick={links.follow} />;
}
