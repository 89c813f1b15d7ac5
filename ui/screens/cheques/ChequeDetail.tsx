import { AlertTriangle, Trash2, X } from 'lucide-react';
import { useState, type FormEvent, type ReactNode } from 'react';
import { chequeDueDate, chequePaidSum, chequeRemaining, isChequeDue } from '../../data/rules/cheques';
import { todayUtc } from '../../data/rules/dates';
import { sameId } from '../../data/rules/numbers';
import { comparePayments } from '../../data/rules/payments';
import { PAYMENT_METHODS } from '../../data/rules/vocabulary';
import { useI18n } from '../../i18n/I18nProvider';
import { formatMoney, formatTime } from '../../shell/format';
import { Button } from '../../shell/widgets/Button';
import { Field } from '../../shell/widgets/Field';
import { IconButton } from '../../shell/widgets/IconButton';
import { SelectField } from '../../shell/widgets/SelectField';
import type { Cheque, Client, Supplier, Versement } from './data';
import { StatusPill } from './StatusPill';

const METHOD_OPTIONS = PAYMENT_METHODS.map((m) => ({ value: m, label: m }));

export interface VersementTyped {
  amount: string;
  date: string;
  method: string;
  note: string;
  error: string;
}

export const freshVersement = (): VersementTyped => ({
  amount: '',
  date: todayUtc(),
  method: PAYMENT_METHODS[0],
  note: '',
  error: '',
});

function Box({ label, children, className = '' }: { label: ReactNode; children: ReactNode; className?: string }) {
  return (
    <div className={`rounded-xl border border-line bg-surface/60 p-3 ${className}`.trim()}>
      <p className="text-[11px] font-semibold tracking-wide text-slate-500 uppercase">{label}</p>
      <div className="mt-1 text-sm font-bold text-ink">{children}</div>
    </div>
  );
}

/** The due date of the cheque: a red pill when due, the plain date, or "—". */
export function DueCell({ cheque, now }: { cheque: Cheque; now: Date }) {
  const { t } = useI18n();
  const due = chequeDueDate(cheque);
  if (!due) return <span>—</span>;
  if (!isChequeDue(cheque, now)) return <span dir="ltr">{due}</span>;
  return (
    <span
      className="chq-due-pill inline-flex items-center gap-1 rounded-full bg-[#DC2626]/10 px-2.5 py-0.5 text-xs font-bold whitespace-nowrap text-[#DC2626]"
      title={t('chq.due_badge')}
    >
      <AlertTriangle size={12} aria-hidden />
      <span dir="ltr">{due}</span>
    </span>
  );
}

/** The cheque's details, its versements and, while something remains, the form to record one. */
export function ChequeDetail({
  cheque,
  versements,
  client,
  supplier,
  typed,
  busy,
  now,
  onType,
  onAdd,
  onDelete,
  onClose,
}: {
  cheque: Cheque;
  versements: readonly Versement[];
  client: Client | undefined;
  supplier: Supplier | undefined;
  typed: VersementTyped;
  busy: boolean;
  now: Date;
  onType: (patch: Partial<VersementTyped>) => void;
  onAdd: () => void;
  onDelete: (versement: Versement) => Promise<void>;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const [deleting, setDeleting] = useState<number | null>(null);
  const paid = chequePaidSum(cheque.id, versements);
  const remaining = chequeRemaining(cheque, versements);
  const own = versements.filter((v) => sameId(v.cheque_id, cheque.id)).sort(comparePayments);

  const submit = (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    if (!busy) onAdd();
  };
  const remove = async (v: Versement) => {
    setDeleting(v.id);
    try {
      await onDelete(v);
    } finally {
      setDeleting(null);
    }
  };

  return (
    <div
      className="chq-detail-veil fixed inset-0 z-50 flex items-center justify-center bg-[#1E0B3F]/40 p-4 backdrop-blur-sm"
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t('chq.detail_title')}
        className="chq-detail flex max-h-[90vh] w-full max-w-3xl flex-col overflow-hidden rounded-2xl bg-white shadow-2xl"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex items-center justify-between gap-3 bg-[#4C1D95] px-5 py-3 text-white">
          <h2 className="text-lg font-bold">{t('chq.detail_title')}</h2>
          <button
            type="button"
            aria-label={t('common.close')}
            title={t('common.close')}
            onClick={onClose}
            className="inline-flex size-8 items-center justify-center rounded-lg hover:bg-white/15"
          >
            <X size={18} aria-hidden />
          </button>
        </div>
        <div className="space-y-5 overflow-y-auto p-5">
          <p className="chq-detail-number text-xl font-extrabold text-ink" dir="ltr">
            {cheque.cheque_number}
          </p>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            <Box label={t('chq.client')} className="chq-box-client">
              {client ? client.name : `${t('chq.client')} ${cheque.client_id ?? ''}`}
            </Box>
            <Box label={t('chq.recipient')} className="chq-box-recipient">
              {supplier ? supplier.name : `${t('chq.recipient')} ${cheque.supplier_id ?? ''}`}
            </Box>
            <Box label={t('chq.amount')} className="chq-box-amount">
              {formatMoney(cheque.amount)}
            </Box>
            <Box label={t('chq.status')} className="chq-box-status">
              <StatusPill status={cheque.status} />
            </Box>
            <Box label={t('chq.date')}>
              <span dir="ltr">{cheque.date ?? '—'}</span>
            </Box>
            <Box label={t('chq.encash_date')}>
              <span dir="ltr">{cheque.encaissement_date || '—'}</span>
            </Box>
            <Box label={t('chq.payment_delay')}>{String(cheque.payment_delay_days ?? 0)}</Box>
            <Box label={t('chq.col_due')}>
              <DueCell cheque={cheque} now={now} />
            </Box>
          </div>

          <section className="space-y-3">
            <h3 className="text-base font-bold text-ink">{t('chq.versements_title')}</h3>
            <p className="chq-paid-line text-sm">
              <span className="text-slate-500">{t('chq.versement_paid')}</span>
              {' : '}
              <span className="chq-paid font-bold text-ok">{formatMoney(paid)}</span>
              <span className="mx-2 text-slate-300" aria-hidden>
                |
              </span>
              <span className="text-slate-500">{t('chq.versement_remaining')}</span>
              {' : '}
              <span className="chq-remaining font-bold text-warn">{formatMoney(remaining)}</span>
            </p>
            <p className="text-xs text-slate-500">{t('chq.versement_balance_note')}</p>
            {own.length === 0 ? (
              <p className="chq-versement-none text-sm text-slate-500">{t('chq.versement_none')}</p>
            ) : (
              <ul className="chq-versements divide-y divide-line rounded-xl border border-line">
                {own.map((v) => {
                  const time = formatTime(v.created_at);
                  return (
                    <li key={v.id} className="chq-versement flex items-center justify-between gap-3 px-3 py-2">
                      <div className="min-w-0">
                        <p className="text-sm text-ink" dir="ltr">
                          {v.date || '—'}
                          {time && ` · ${time}`}
                          {v.method && ` · ${v.method}`}
                        </p>
                        {v.note && <p className="chq-versement-note text-xs text-slate-500">{v.note}</p>}
                      </div>
                      <div className="flex items-center gap-2">
                        <span className="chq-versement-amount font-bold whitespace-nowrap text-ok">
                          {formatMoney(v.amount)}
                        </span>
                        <IconButton
                          icon={Trash2}
                          label={t('chq.versement_delete_title')}
                          tone="danger"
                          disabled={deleting !== null}
                          onClick={() => void remove(v)}
                        />
                      </div>
                    </li>
                  );
                })}
              </ul>
            )}
            {remaining > 0 && (
              <form className="chq-versement-form" onSubmit={submit}>
                <fieldset disabled={busy} className="grid grid-cols-1 gap-3 md:grid-cols-2">
                  <Field
                    label={t('chq.versement_amount')}
                    name="versement_amount"
                    type="number"
                    // No browser check on the amount: an empty, zero or negative amount gets the screen's own
                    // message, and a fraction of a cent above the remaining is let through to the screen's check.
                    step="any"
                    dir="ltr"
                    value={typed.amount}
                    onChange={(e) => onType({ amount: e.target.value, error: '' })}
                  />
                  <Field
                    label={t('chq.versement_date')}
                    name="versement_date"
                    type="date"
                    required
                    dir="ltr"
                    value={typed.date}
                    onChange={(e) => onType({ date: e.target.value })}
                  />
                  <SelectField
                    label={t('chq.versement_method')}
                    name="versement_method"
                    value={typed.method}
                    onChange={(method) => onType({ method })}
                    options={METHOD_OPTIONS}
                  />
                  <Field
                    label={t('chq.versement_note')}
                    name="versement_note"
                    value={typed.note}
                    onChange={(e) => onType({ note: e.target.value })}
                  />
                  {typed.error && (
                    <p className="chq-versement-error text-sm font-semibold text-[#DC2626] md:col-span-2">
                      {typed.error}
                    </p>
                  )}
                  <div className="md:col-span-2">
                    <Button type="submit" tone="success" className="chq-versement-save" disabled={busy}>
                      {t('chq.versement_save')}
                    </Button>
                  </div>
                </fieldset>
              </form>
            )}
          </section>
        </div>
      </div>
    </div>
  );
}
