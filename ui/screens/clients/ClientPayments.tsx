import './texts';
import { ArrowLeft, ExternalLink, Plus, Trash2 } from 'lucide-react';
import { WholeValues } from '../../shell/widgets/WholeValues';
import { useCallback, useEffect, useMemo, useState, type FormEvent } from 'react';
import { Link, useParams } from 'react-router';
import { recordClientPayment, removeClientPayment } from '../../data/ops/clients';
import {
  capitalizeFirst,
  capitalizeWords,
  clientFigures,
  clientPayments,
  paymentAmount,
  type PaymentEntry,
} from '../../data/rules/clients';
import { todayUtc } from '../../data/rules/dates';
import { fromCents, toCents } from '../../data/rules/money';
import { sameId } from '../../data/rules/numbers';
import { PAYMENT_METHODS } from '../../data/rules/vocabulary';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatDate, formatMoney, formatTime, ltrIsolate } from '../../shell/format';
import { Button, buttonClass } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { DataTable, type Column } from '../../shell/widgets/DataTable';
import { Field } from '../../shell/widgets/Field';
import { IconButton } from '../../shell/widgets/IconButton';
import { PanelCard } from '../../shell/widgets/PanelCard';
import { Pill } from '../../shell/widgets/Pill';
import { SelectField } from '../../shell/widgets/SelectField';
import { Spinner } from '../../shell/widgets/Spinner';
import { useRevealMore } from '../../shell/widgets/useRevealMore';
import { Tile } from './Tile';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Client = RowOf<'clients'>;
type Payments = ReturnType<typeof clientPayments>;

const EMPTY: Payments = clientPayments(0, [], [], []);

/**
 * The client, then its payments, its cheques and their versements and its
 * cheque debt: only the rows naming the client (its cheques' versements by
 * their cheque), never the whole tables.
 */
function usePaymentData(id: number) {
  const [client, setClient] = useState<Client | undefined>(undefined);
  const [payments, setPayments] = useState<Payments | undefined>(undefined);
  const load = useCallback(async () => {
    let found: Client | undefined;
    try {
      found = (await entityApi.listWhere('clients', 'id', id)).find((c) => sameId(c.id, id));
    } catch (err) {
      console.error('[VORN] list clients failed', err);
    }
    let lists = EMPTY;
    try {
      const [direct, cheques] = await Promise.all([
        entityApi.listWhere('client_payments', 'client_id', id),
        entityApi.listWhere('cheques', 'client_id', id),
      ]);
      const versements = await entityApi.listWhereIn(
        'cheque_payments',
        'cheque_id',
        cheques.map((c) => Number(c.id)),
      );
      lists = clientPayments(id, direct, cheques, versements);
    } catch (err) {
      console.error('[VORN] list payments failed', err);
    }
    return { found, lists };
  }, [id]);
  const reload = useCallback(async () => {
    const { found, lists } = await load();
    setClient(found);
    setPayments(lists);
  }, [load]);
  useEffect(() => {
    let live = true;
    setClient(undefined);
    setPayments(undefined);
    void load().then(({ found, lists }) => {
      if (!live) return;
      setClient(found);
      setPayments(lists);
    });
    return () => {
      live = false;
    };
  }, [load]);
  return { client, payments, reload };
}

const METHOD_OPTIONS = PAYMENT_METHODS.map((m) => ({ value: m, label: capitalizeFirst(m) }));

interface PaymentForm {
  generation: number;
  amount: string;
  date: string;
  method: string;
  error: string;
}

const freshForm = (generation: number): PaymentForm => ({
  generation,
  amount: '',
  date: todayUtc(),
  method: PAYMENT_METHODS[0],
  error: '',
});

/** A client's payment history: its direct payments, recorded here, merged with its cheques' versements. */
export default function ClientPayments() {
  const { t } = useI18n();
  const popups = usePopups();
  const params = useParams();
  // An id that is not a number counts as client 0, which has no row.
  const id = Number.isFinite(Number(params.id)) ? Number(params.id) : 0;
  const { client, payments, reload } = usePaymentData(id);
  const [form, setForm] = useState<PaymentForm | null>(null);
  const [busy, setBusy] = useState(false);

  const figures = useMemo(
    () => clientFigures(client, toCents(payments?.chequeDebt ?? 0)),
    [client, payments?.chequeDebt],
  );

  const entries = payments?.entries ?? [];
  const reveal = useRevealMore(entries.length, payments, 100);

  const toggleForm = () => setForm((f) => (f ? null : freshForm(Date.now())));

  const save = async (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    if (!form || busy) return;
    const amount = paymentAmount(form.amount);
    if (amount === undefined) {
      setForm({ ...form, error: t('cp.invalid_amount') });
      return;
    }
    setBusy(true);
    try {
      await recordClientPayment({
        clientId: id,
        amount,
        date: form.date,
        method: form.method,
        createdAt: new Date().toISOString(),
      });
    } catch (err) {
      console.error('[VORN] add payment failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('cp.save_err'), err) });
      return;
    } finally {
      setBusy(false);
    }
    setForm(null);
    await reload();
    popups.toast({ kind: 'success', message: t('cp.save_ok') });
  };

  const remove = async (entry: PaymentEntry) => {
    const confirmed = await popups.confirm({
      title: t('cp.delete_title'),
      message: t('cp.delete_msg', { amount: formatMoney(entry.amount), date: formatDate(entry.date) }),
      danger: true,
      confirmLabel: t('common.delete'),
      cancelLabel: t('common.cancel'),
    });
    if (!confirmed) return;
    try {
      await removeClientPayment(entry.id);
    } catch (err) {
      console.error('[VORN] remove payment failed', err);
      popups.toast({ kind: 'error', message: t('cp.delete_err') });
      return;
    }
    await reload();
    popups.toast({ kind: 'success', message: t('cp.delete_ok') });
  };

  const columns: Column<PaymentEntry>[] = [
    {
      header: t('cp.col_date'),
      cellClassName: 'cp-date whitespace-nowrap',
      cell: (entry) => (
        <div>
          <p>{formatDate(entry.date ?? '')}</p>
          {formatTime(entry.created_at) && (
            <p className="cp-time text-xs text-slate-400" dir="ltr">
              {formatTime(entry.created_at)}
            </p>
          )}
        </div>
      ),
    },
    {
      header: t('cp.col_source'),
      cellClassName: 'cp-source',
      cell: (entry) =>
        entry.kind === 'cheque' ? (
          <div>
            <Pill tone="info">{t('cp.cheque_source', { num: ltrIsolate(String(entry.chequeNumber ?? '')) })}</Pill>
            {entry.note && <p className="cp-note mt-1 text-xs text-slate-500">{entry.note}</p>}
          </div>
        ) : (
          <Pill tone="neutral">{t('cp.direct')}</Pill>
        ),
    },
    {
      header: t('cp.col_method'),
      cellClassName: 'cp-method',
      cell: (entry) => (entry.method ? <Pill tone="neutral">{capitalizeWords(entry.method)}</Pill> : '—'),
    },
    {
      header: t('cp.col_amount'),
      cellClassName: 'cp-amount whitespace-nowrap font-bold text-ok',
      cell: (entry) => formatMoney(entry.amount),
    },
    {
      header: t('cp.col_actions'),
      align: 'end',
      cell: (entry) =>
        entry.kind === 'direct' ? (
          <IconButton icon={Trash2} label={t('common.delete')} tone="danger" onClick={() => void remove(entry)} />
        ) : (
          <Link
            to="/cheques"
            title={t('cp.cheque_managed')}
            aria-label={t('cp.cheque_managed')}
            className="cp-cheque-link inline-flex size-8 items-center justify-center rounded-lg text-info hover:bg-info/10"
          >
            <ExternalLink size={16} aria-hidden />
          </Link>
        ),
    },
  ];

  return (
    <section className="screen" data-screen="client-payments">
      <PageHeader
        title={client?.name || t('cp.title')}
        subtitle={t('cp.subtitle')}
        action={
          <>
            <Button tone="amber" shape="compact" className="cp-add" onClick={toggleForm}>
              <Plus size={16} aria-hidden />
              {t('cp.add')}
            </Button>
            <Link to="/clients" className={`cp-back ${buttonClass('plain', 'compact')}`}>
              <ArrowLeft size={16} className="rtl:rotate-180" aria-hidden />
              {t('ch.back')}
            </Link>
          </>
        }
      />
      <div className="space-y-6 p-6">
        {client === undefined && payments === undefined ? (
          <Card>
            <Spinner />
          </Card>
        ) : (
          <div className="cp-tiles grid grid-cols-2 gap-4 wide:grid-cols-4">
            <Tile
              className="cp-tile-paid"
              caption={t('cp.total_paid')}
              value={formatMoney(client?.paid_amount)}
              tone="ok"
            />
            <Tile
              className="cp-tile-cheques"
              caption={t('cp.of_which_cheque')}
              value={formatMoney(payments?.versementsTotal ?? 0)}
              tone="info"
            />
            <Tile
              className="cp-tile-remaining"
              caption={t('cli.remaining_incl')}
              value={formatMoney(fromCents(figures.remaining))}
              tone="warn"
              note={
                figures.chequeDebt > 0 && (
                  <WholeValues
                    t={t}
                    k="cli.dont_cheques"
                    vars={{ amount: formatMoney(fromCents(figures.chequeDebt)) }}
                  />
                )
              }
            />
            <Tile
              className="cp-tile-count"
              caption={t('cp.count')}
              value={payments ? String(payments.entries.length) : '—'}
            />
          </div>
        )}

        {form && (
          <PanelCard
            className="cp-form"
            title={t('cp.new')}
            onClose={() => setForm(null)}
            closeLabel={t('common.close')}
          >
            <form key={form.generation} onSubmit={save}>
              <fieldset disabled={busy} className="grid grid-cols-1 gap-4 md:grid-cols-3">
                <Field
                  label={t('cp.amount')}
                  name="amount"
                  type="number"
                  // No browser check on the amount but its step: an empty, zero or negative amount gets the screen's own message.
                  step={0.01}
                  dir="ltr"
                  value={form.amount}
                  onChange={(e) => setForm({ ...form, amount: e.target.value, error: '' })}
                />
                <Field
                  label={t('cp.date')}
                  name="date"
                  type="date"
                  required
                  // Where the date control falls back to a text box, only a stored date's form is let through.
                  pattern="\d{4}-\d{2}-\d{2}"
                  dir="ltr"
                  value={form.date}
                  onChange={(e) => setForm({ ...form, date: e.target.value })}
                />
                <SelectField
                  label={t('cp.method')}
                  name="method"
                  value={form.method}
                  onChange={(method) => setForm({ ...form, method })}
                  options={METHOD_OPTIONS}
                />
                {form.error && <p className="cp-error text-sm font-semibold text-danger md:col-span-3">{form.error}</p>}
                <div className="flex flex-wrap gap-2 md:col-span-3">
                  <Button type="submit">{t('cp.save')}</Button>
                  <Button tone="plain" onClick={() => setForm(null)}>
                    {t('common.cancel')}
                  </Button>
                </div>
              </fieldset>
            </form>
          </PanelCard>
        )}

        {payments === undefined ? (
          <Spinner />
        ) : payments.entries.length === 0 ? (
          <Card className="cp-empty px-6 py-12 text-center text-slate-500">{t('cp.none')}</Card>
        ) : (
          <Card className="x-scroll p-4">
            <DataTable
              columns={columns}
              rows={reveal.more ? entries.slice(0, reveal.shown) : entries}
              rowKey={(entry) => entry.key}
              empty={null}
            />
            {reveal.more && <div ref={reveal.sentinel} className="h-px" aria-hidden />}
          </Card>
        )}
      </div>
    </section>
  );
}
