import './texts';
import { ArrowLeft, FilePlus, Mail, Phone, StickyNote } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { Link, useParams } from 'react-router';
import { saveInvoiceNote } from '../../data/ops/clients';
import {
  chequeDebtCentsByClient,
  clientFigures,
  invoicesOfClient,
  invoicesTotal,
  invoicesWithStatus,
  notesByInvoice,
  noteToWrite,
} from '../../data/rules/clients';
import { parseLineItems, type StoredLine } from '../../data/rules/documents';
import { fromCents } from '../../data/rules/money';
import { sameId } from '../../data/rules/numbers';
import { invoiceStatusClass, invoiceStatusLabel } from '../../data/rules/statuses';
import { INVOICE_STATUSES } from '../../data/rules/vocabulary';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatDate, formatMoney } from '../../shell/format';
import { Button, buttonClass } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { SelectField } from '../../shell/widgets/SelectField';
import { Spinner } from '../../shell/widgets/Spinner';

type Client = RowOf<'clients'>;
type Invoice = RowOf<'invoices'>;

interface DetailData {
  client: Client | undefined;
  invoices: Invoice[] | undefined;
  notes: Map<number, string>;
  /** The client's cheque debt, in cents. */
  debt: number;
}

/**
 * The client, its invoices, their notes and its cheque debt; each read on its
 * own, a failure leaving it empty. Only the rows of this client are read (its
 * invoices' notes and its cheques' versements by their link), never whole tables.
 */
function useClientDetail(id: number) {
  const [data, setData] = useState<DetailData>({ client: undefined, invoices: undefined, notes: new Map(), debt: 0 });
  useEffect(() => {
    let live = true;
    setData({ client: undefined, invoices: undefined, notes: new Map(), debt: 0 });
    const guarded = async <T,>(what: string, read: () => Promise<T>, fallback: T): Promise<T> => {
      try {
        return await read();
      } catch (err) {
        console.error(`[VORN] list ${what} failed`, err);
        return fallback;
      }
    };
    void (async () => {
      const client = await guarded(
        'clients',
        async () => (await entityApi.listWhere('clients', 'id', id)).find((c) => sameId(c.id, id)),
        undefined,
      );
      if (live) setData((d) => ({ ...d, client }));
      const invoices = await guarded(
        'invoices',
        async () => invoicesOfClient(await entityApi.listWhere('invoices', 'client_id', id), id),
        [],
      );
      if (live) setData((d) => ({ ...d, invoices }));
      const notes = await guarded(
        'invoice_note',
        async () =>
          notesByInvoice(
            await entityApi.listWhereIn(
              'invoice_note',
              'invoice_id',
              invoices.map((i) => Number(i.id)),
            ),
          ),
        new Map(),
      );
      if (live) setData((d) => ({ ...d, notes }));
      const debt = await guarded(
        'cheques',
        async () => {
          const cheques = await entityApi.listWhere('cheques', 'client_id', id);
          const payments = await entityApi.listWhereIn(
            'cheque_payments',
            'cheque_id',
            cheques.map((c) => Number(c.id)),
          );
          return chequeDebtCentsByClient(cheques, payments).get(id) ?? 0;
        },
        0,
      );
      if (live) setData((d) => ({ ...d, debt }));
    })();
    return () => {
      live = false;
    };
  }, [id]);
  return [data, setData] as const;
}

/** A client's invoices, each with its lines and a note to add or change in place. */
export default function ClientDetail() {
  const { t } = useI18n();
  const popups = usePopups();
  const params = useParams();
  const id = Number(params.id);
  const [data, setData] = useClientDetail(id);
  const [status, setStatus] = useState('all');
  const [editing, setEditing] = useState<{ invoiceId: number; text: string } | null>(null);
  const [saving, setSaving] = useState(false);

  const shown = useMemo(() => invoicesWithStatus(data.invoices ?? [], status), [data.invoices, status]);
  const remaining = data.client ? clientFigures(data.client, data.debt).remaining : 0;

  const saveNote = async () => {
    if (!editing || saving) return;
    const current = data.notes.get(editing.invoiceId);
    const notes = noteToWrite(editing.text, current);
    if (notes !== undefined) {
      setSaving(true);
      try {
        await saveInvoiceNote(editing.invoiceId, notes);
      } catch (err) {
        console.error('[VORN] save note failed', err);
        popups.toast({ kind: 'error', message: t('ch.note_err') });
        return;
      } finally {
        setSaving(false);
      }
    }
    const invoiceId = editing.invoiceId;
    setData((d) => ({ ...d, notes: new Map(d.notes).set(invoiceId, editing.text.trim()) }));
    setEditing(null);
  };

  return (
    <section className="screen" data-screen="client-detail">
      <PageHeader
        title={data.client?.name || t('ch.title')}
        subtitle={t('ch.subtitle')}
        action={
          <>
            <Link to={`/invoices/new?client=${id}`} className={`ch-new-invoice ${buttonClass('amber', 'compact')}`}>
              <FilePlus size={16} aria-hidden />
              {t('cli.new_invoice')}
            </Link>
            <Link to="/clients" className={`ch-back ${buttonClass('plain', 'compact')}`}>
              <ArrowLeft size={16} className="rtl:rotate-180" aria-hidden />
              {t('ch.back')}
            </Link>
          </>
        }
      />
      <div className="space-y-6 p-6">
        {data.client === undefined ? (
          <Card className="ch-client">
            <Spinner />
          </Card>
        ) : (
          <Card className="ch-client flex flex-wrap items-center justify-between gap-4 p-5">
            <div className="min-w-0">
              <h2 className="text-lg font-bold text-ink">{data.client.name}</h2>
              {data.client.email && (
                <p className="flex items-center gap-2 text-sm text-slate-500">
                  <Mail size={14} aria-hidden />
                  <span dir="ltr">{data.client.email}</span>
                </p>
              )}
              {data.client.phone && (
                <p className="flex items-center gap-2 text-sm text-slate-500">
                  <Phone size={14} aria-hidden />
                  <span dir="ltr">{data.client.phone}</span>
                </p>
              )}
            </div>
            <div className="text-end">
              <p className="text-xs font-semibold tracking-wide text-slate-500 uppercase">{t('ch.total_bought')}</p>
              <p className="ch-total text-2xl font-extrabold text-ink">{formatMoney(invoicesTotal(shown))}</p>
              <p className="ch-count text-sm text-slate-500">{t('ch.invoice_count', { n: shown.length })}</p>
              {remaining > 0 && (
                <p className="ch-remaining mt-1 text-sm font-bold text-warn">
                  {t('cli.remaining_incl')} : {formatMoney(fromCents(remaining))}
                </p>
              )}
            </div>
          </Card>
        )}

        <div className="flex items-center gap-3">
          <span className="text-sm font-semibold text-slate-700">{t('ch.status')}</span>
          <SelectField
            className="w-56"
            aria-label={t('ch.status')}
            name="ch-status"
            value={status}
            onChange={setStatus}
            options={[
              { value: 'all', label: t('ch.all_statuses') },
              ...INVOICE_STATUSES.map((s) => ({ value: s, label: invoiceStatusLabel(s) })),
            ]}
          />
        </div>

        {data.invoices === undefined ? (
          <Spinner />
        ) : data.invoices.length === 0 ? (
          <Card className="ch-empty px-6 py-12 text-center text-slate-500">{t('ch.no_purchases')}</Card>
        ) : shown.length === 0 ? (
          <Card className="ch-empty px-6 py-12 text-center text-slate-500">{t('ch.no_invoices_status')}</Card>
        ) : (
          shown.map((invoice) => (
            <InvoiceCard
              key={invoice.id}
              invoice={invoice}
              note={data.notes.get(Number(invoice.id)) ?? ''}
              editing={editing && editing.invoiceId === Number(invoice.id) ? editing.text : undefined}
              saving={saving}
              onEdit={() =>
                setEditing({ invoiceId: Number(invoice.id), text: data.notes.get(Number(invoice.id)) ?? '' })
              }
              onType={(text) => setEditing((e) => (e ? { ...e, text } : e))}
              onSave={() => void saveNote()}
            />
          ))
        )}
      </div>
    </section>
  );
}

const isLine = (line: StoredLine | null): line is StoredLine => typeof line === 'object' && line !== null;

function InvoiceCard({
  invoice,
  note,
  editing,
  saving,
  onEdit,
  onType,
  onSave,
}: {
  invoice: Invoice;
  note: string;
  /** The text being typed when this invoice's note is being edited. */
  editing: string | undefined;
  saving: boolean;
  onEdit: () => void;
  onType: (text: string) => void;
  onSave: () => void;
}) {
  const { t } = useI18n();
  const lines = parseLineItems(invoice).filter(isLine);
  const badge = invoiceStatusClass(invoice.status);
  return (
    <Card className="ch-invoice p-5" data-id={invoice.id}>
      <div className="mb-3 flex flex-wrap items-center gap-3">
        <Link to={`/invoices/${invoice.id}`} className="ch-number font-bold text-primary hover:underline" dir="ltr">
          {invoice.invoice_number}
        </Link>
        <span className="text-sm text-slate-500">{formatDate(invoice.issue_date)}</span>
        <span
          className="ch-status rounded-full px-2.5 py-0.5 text-xs font-bold"
          style={{ color: badge.color, background: badge.background }}
        >
          {invoiceStatusLabel(invoice.status)}
        </span>
      </div>
      {lines.length === 0 ? (
        <p className="ch-no-items text-sm text-slate-500">
          {t('ch.no_items', { total: formatMoney(invoice.total_amount) })}
        </p>
      ) : (
        <table className="ch-lines w-full text-sm">
          <thead>
            <tr className="border-b border-line text-xs font-semibold text-slate-500 uppercase">
              <th className="px-2 py-1.5 text-start">{t('ch.col_product')}</th>
              <th className="px-2 py-1.5 text-end">{t('ch.col_qty')}</th>
              <th className="px-2 py-1.5 text-end">{t('ch.col_unit')}</th>
              <th className="px-2 py-1.5 text-end">{t('ch.col_amount')}</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line, i) => (
              <tr key={i} className="border-b border-line">
                <td className="px-2 py-1.5">{line.description === undefined ? '' : String(line.description)}</td>
                <td className="px-2 py-1.5 text-end">{line.quantity === undefined ? '' : String(line.quantity)}</td>
                <td className="px-2 py-1.5 text-end whitespace-nowrap">{formatMoney(line.unit_price)}</td>
                <td className="px-2 py-1.5 text-end whitespace-nowrap">{formatMoney(line.amount)}</td>
              </tr>
            ))}
            <tr className="font-bold">
              <td className="px-2 py-1.5" colSpan={3}>
                {t('ch.invoice_total')}
              </td>
              <td className="ch-invoice-total px-2 py-1.5 text-end whitespace-nowrap">
                {formatMoney(invoice.total_amount)}
              </td>
            </tr>
          </tbody>
        </table>
      )}
      <div className="mt-3 border-t border-line pt-3">
        {editing === undefined ? (
          <button
            type="button"
            className="ch-note inline-flex items-center gap-2 text-sm font-semibold text-slate-600 hover:text-ink"
            onClick={onEdit}
          >
            <StickyNote size={14} aria-hidden />
            {note ? (
              <>
                {t('ch.notes')} <span className="text-[#FF5722]">{note}</span>
              </>
            ) : (
              t('ch.add_note')
            )}
          </button>
        ) : (
          <div className="ch-note-editor flex flex-wrap items-start gap-2">
            <textarea
              dir="auto"
              autoFocus
              rows={2}
              name="ch-note"
              placeholder={t('ch.note_placeholder')}
              value={editing}
              disabled={saving}
              onChange={(e) => onType(e.target.value)}
              className="min-w-64 flex-1 rounded-lg border border-line bg-white px-3 py-2 text-sm text-ink focus:border-primary"
            />
            <Button onClick={onSave} disabled={saving}>
              {t('common.save')}
            </Button>
          </div>
        )}
      </div>
    </Card>
  );
}
