import './texts';
import { Pencil, Plus, Trash2, UserPlus } from 'lucide-react';
import { WholeValues } from '../../shell/widgets/WholeValues';
import { useMemo, useRef, useState } from 'react';
import { addChequePayment, removeCheque, removeChequePayment, saveCheque } from '../../data/ops/cheques';
import {
  chequePaidSum,
  chequeRemaining,
  chequeTiles,
  chequeDueDate,
  isChequeDue,
  quickClientError,
  searchCheques,
  versementAmount,
  VersementExceedsError,
  type ChequeFields,
} from '../../data/rules/cheques';
import { sameId } from '../../data/rules/numbers';
import { entityApi } from '../../data/store/entityApi';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatMoney, ltrIsolate } from '../../shell/format';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { DataTable, type Column } from '../../shell/widgets/DataTable';
import { IconButton } from '../../shell/widgets/IconButton';
import { SearchField } from '../../shell/widgets/SearchField';
import { Spinner } from '../../shell/widgets/Spinner';
import { ChequeDetail, DueCell, freshVersement, type VersementTyped } from './ChequeDetail';
import { ChequeForm } from './ChequeForm';
import { useChequeData, type Cheque, type Versement } from './data';
import { QuickClientForm } from './QuickClientForm';
import { StatusPill } from './StatusPill';
import { withWriteCause } from '../../shell/frame/WriteNotice';

const QUICK_CLIENT_ERRORS = {
  name_required: 'chq.client_name_required',
  email_invalid: 'chq.client_email_invalid',
  exists: 'chq.client_exists',
} as const;

function Tile({
  caption,
  value,
  colour,
  className,
}: {
  caption: string;
  value: string;
  colour: string;
  className: string;
}) {
  return (
    <Card className={`p-4 ${className}`}>
      <p className="text-xs font-semibold tracking-wide text-slate-500 uppercase">{caption}</p>
      <p className="tile-value mt-1 text-xl font-extrabold whitespace-nowrap" style={{ color: colour }}>
        {value}
      </p>
    </Card>
  );
}

/** The cheques: totals per status, the due ones, the list, the forms and a cheque's versements. */
export default function ChequesScreen() {
  const { t } = useI18n();
  const popups = usePopups();
  const { lists, reload, reloadVersements } = useChequeData();
  const [form, setForm] = useState<{ editing: Cheque | null; generation: number } | null>(null);
  const [quickClient, setQuickClient] = useState(false);
  const [search, setSearch] = useState('');
  const [detail, setDetail] = useState<Cheque | null>(null);
  const [versement, setVersement] = useState<VersementTyped>(freshVersement);
  const [saving, setSaving] = useState(false);
  const [addingVersement, setAddingVersement] = useState(false);
  const [deletingId, setDeletingId] = useState<number | null>(null);
  // Set at once, before the next render disables the buttons: a double click starts one write.
  const writing = useRef(false);
  const now = new Date();

  const cheques = useMemo(() => lists?.cheques ?? [], [lists]);
  const versements = lists?.versements ?? [];
  const clients = useMemo(() => lists?.clients ?? [], [lists]);
  const suppliers = useMemo(() => lists?.suppliers ?? [], [lists]);

  const clientOptions = useMemo(
    () =>
      clients.map((c) => ({ value: c.id, label: String(c.name ?? ''), sub: c.email ? String(c.email) : undefined })),
    [clients],
  );
  const supplierOptions = useMemo(
    () => suppliers.map((s) => ({ value: s.id, label: String(s.name ?? '') })),
    [suppliers],
  );
  const shown = useMemo(
    () => searchCheques(cheques, search, clients, suppliers),
    [cheques, search, clients, suppliers],
  );
  const tiles = lists ? chequeTiles(cheques) : undefined;
  const due = cheques.filter((c) => isChequeDue(c, now));

  const clientOf = (c: Cheque) => clients.find((x) => sameId(x.id, c.client_id));
  const supplierOf = (c: Cheque) => suppliers.find((x) => sameId(x.id, c.supplier_id));

  const openDetail = (c: Cheque) => {
    setDetail(c);
    setVersement(freshVersement());
  };

  const openForm = (editing: Cheque | null) => {
    setQuickClient(false);
    setForm({ editing, generation: Date.now() });
  };

  const saveForm = async (fields: ChequeFields, chosen: { client: boolean; supplier: boolean }) => {
    if (!chosen.client) {
      popups.toast({ kind: 'error', message: t('chq.select_client') });
      return false;
    }
    if (!chosen.supplier) {
      popups.toast({ kind: 'error', message: t('chq.select_recipient') });
      return false;
    }
    const editing = form?.editing ?? null;
    if (writing.current) return false;
    writing.current = true;
    setSaving(true);
    try {
      await saveCheque({ editingId: editing ? editing.id : null, fields });
    } catch (err) {
      console.error('[VORN] save cheque failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('chq.save_err'), err) });
      return false;
    } finally {
      writing.current = false;
      setSaving(false);
    }
    setForm(null);
    await reload();
    popups.toast({ kind: 'success', message: editing ? t('chq.save_ok_edit') : t('chq.save_ok_add') });
    return true;
  };

  const deleteCheque = async (c: Cheque) => {
    if (deletingId !== null) return;
    const confirmed = await popups.confirm({
      title: t('chq.delete_title'),
      message: t('chq.delete_msg', { num: ltrIsolate(String(c.cheque_number ?? '')) }),
      danger: true,
      confirmLabel: t('common.delete'),
      cancelLabel: t('common.cancel'),
    });
    if (!confirmed || writing.current) return;
    writing.current = true;
    setDeletingId(c.id);
    try {
      await removeCheque(c.id);
    } catch (err) {
      console.error('[VORN] remove cheque failed', err);
      popups.toast({ kind: 'error', message: t('chq.delete_err') });
      return;
    } finally {
      writing.current = false;
      setDeletingId(null);
    }
    await reload();
  };

  const saveQuickClient = async (typed: { name: string; email: string; phone: string }) => {
    const client = { name: typed.name.trim(), email: typed.email.trim(), phone: typed.phone.trim() };
    const problem = quickClientError(client, clients);
    if (problem) return t(QUICK_CLIENT_ERRORS[problem]);
    try {
      await entityApi.create('clients', client);
    } catch (err) {
      console.error('[VORN] create client failed', err);
      return t('chq.client_add_err');
    }
    await reload();
    setQuickClient(false);
    popups.toast({ kind: 'success', message: t('chq.client_add_ok') });
    return undefined;
  };

  const addVersement = async () => {
    if (!detail || addingVersement) return;
    const remaining = chequeRemaining(detail, versements);
    const checked = versementAmount(versement.amount, remaining);
    if ('error' in checked) {
      const error =
        checked.error === 'invalid'
          ? t('chq.versement_invalid')
          : t('chq.versement_exceeds', { remaining: formatMoney(remaining) });
      setVersement((v) => ({ ...v, error }));
      return;
    }
    if (writing.current) return;
    writing.current = true;
    setAddingVersement(true);
    let status: string | undefined;
    try {
      status = await addChequePayment({
        chequeId: detail.id,
        amount: checked.amount,
        date: versement.date,
        method: versement.method,
        note: versement.note,
        createdAt: new Date().toISOString(),
      });
    } catch (err) {
      if (err instanceof VersementExceedsError) {
        setVersement((v) => ({ ...v, error: t('chq.versement_exceeds', { remaining: formatMoney(err.remaining) }) }));
      } else {
        console.error('[VORN] save cheque payment failed', err);
        popups.toast({ kind: 'error', message: withWriteCause(t, t('chq.versement_err'), err) });
      }
      await reloadVersements();
      return;
    } finally {
      writing.current = false;
      setAddingVersement(false);
    }
    await reloadVersements();
    if (status !== undefined) setDetail((d) => (d && d.id === detail.id ? { ...d, status } : d));
    setVersement((v) => ({ ...v, amount: '', note: '', error: '' }));
    popups.toast({ kind: 'success', message: t('chq.versement_ok') });
  };

  const deleteVersement = async (v: Versement) => {
    const confirmed = await popups.confirm({
      title: t('chq.versement_delete_title'),
      message: t('chq.versement_delete_msg', { amount: formatMoney(v.amount) }),
      danger: true,
      confirmLabel: t('common.delete'),
      cancelLabel: t('common.cancel'),
    });
    if (!confirmed || writing.current) return;
    writing.current = true;
    let status: string | undefined;
    try {
      status = await removeChequePayment(v.id);
    } catch (err) {
      console.error('[VORN] remove cheque payment failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('chq.versement_err'), err) });
      return;
    } finally {
      writing.current = false;
    }
    await reloadVersements();
    if (status !== undefined) setDetail((d) => (d && sameId(d.id, v.cheque_id) ? { ...d, status } : d));
    popups.toast({ kind: 'success', message: t('chq.versement_delete_ok') });
  };

  const columns: Column<Cheque>[] = [
    {
      header: t('chq.col_number'),
      cellClassName: 'chq-number whitespace-nowrap',
      cell: (c) => (
        <button
          type="button"
          className="font-bold text-[#4C1D95] hover:underline"
          title={t('chq.detail_title')}
          dir="ltr"
          onClick={() => openDetail(c)}
        >
          {c.cheque_number}
        </button>
      ),
    },
    {
      header: t('chq.col_client'),
      cellClassName: 'chq-col-client',
      cell: (c) => clientOf(c)?.name ?? `${t('chq.client')} ${c.client_id ?? ''}`,
    },
    {
      header: t('chq.col_recipient'),
      cellClassName: 'chq-col-recipient',
      cell: (c) => {
        const s = supplierOf(c);
        return s ? s.name : <span className="text-slate-400">{`${t('chq.recipient')} ${c.supplier_id ?? ''}`}</span>;
      },
    },
    { header: t('chq.col_date'), cellClassName: 'whitespace-nowrap', cell: (c) => <span dir="ltr">{c.date}</span> },
    {
      header: t('chq.col_due'),
      cellClassName: 'chq-col-due whitespace-nowrap',
      cell: (c) => <DueCell cheque={c} now={now} />,
    },
    {
      header: t('chq.col_encash'),
      cellClassName: 'whitespace-nowrap',
      under: true,
      cell: (c) => <span dir="ltr">{c.encaissement_date || '—'}</span>,
    },
    {
      header: t('chq.col_amount'),
      cell: (c) => <span className="font-bold whitespace-nowrap">{formatMoney(c.amount)}</span>,
    },
    {
      header: t('chq.col_versements'),
      cellClassName: 'chq-col-versements',
      under: true,
      cell: (c) => {
        const paid = chequePaidSum(c.id, versements);
        const remaining = chequeRemaining(c, versements);
        return (
          <button type="button" title={t('chq.versements_title')} className="text-start" onClick={() => openDetail(c)}>
            {paid <= 0 ? (
              '—'
            ) : (
              <>
                <span className="block font-bold whitespace-nowrap text-ok">{formatMoney(paid)}</span>
                {remaining > 0 && (
                  <span className="block text-xs text-slate-500">
                    <WholeValues t={t} k="chq.versement_remaining_short" vars={{ amount: formatMoney(remaining) }} />
                  </span>
                )}
              </>
            )}
          </button>
        );
      },
    },
    { header: t('chq.col_status'), cell: (c) => <StatusPill status={c.status} /> },
    {
      header: t('chq.col_actions'),
      align: 'end',
      cellClassName: 'whitespace-nowrap',
      cell: (c) => (
        <div className="inline-flex gap-1">
          <IconButton small icon={Pencil} label={t('common.edit')} onClick={() => openForm(c)} />
          <IconButton
            small
            icon={Trash2}
            label={t('common.delete')}
            tone="danger"
            disabled={deletingId !== null}
            onClick={() => void deleteCheque(c)}
          />
        </div>
      ),
    },
  ];

  const detailCheque = detail;
  return (
    <section className="screen" data-screen="cheques">
      <PageHeader
        title={t('chq.title')}
        subtitle={t('chq.subtitle')}
        action={
          <>
            <Button
              tone="plain"
              shape="compact"
              className="chq-add-client"
              style={{ borderColor: '#3B82F6', color: '#3B82F6' }}
              onClick={() => {
                setForm(null);
                setQuickClient((open) => !open);
              }}
            >
              <UserPlus size={16} aria-hidden />
              {t('chq.add_client')}
            </Button>
            <Button tone="amber" shape="compact" className="chq-add" onClick={() => openForm(null)}>
              <Plus size={16} aria-hidden />
              {t('chq.add')}
            </Button>
          </>
        }
      />
      <div className="space-y-6 p-6">
        {quickClient && <QuickClientForm onSave={saveQuickClient} onClose={() => setQuickClient(false)} />}

        <div className="chq-tiles grid grid-cols-2 gap-4 wide:grid-cols-4">
          <Tile
            className="chq-tile-total"
            caption={t('chq.total')}
            value={tiles ? formatMoney(tiles.total) : '—'}
            colour="#1E1B4B"
          />
          <Tile
            className="chq-tile-pending"
            caption={t('chq.pending')}
            value={tiles ? formatMoney(tiles.pending) : '—'}
            colour="#F59E0B"
          />
          <Tile
            className="chq-tile-encashed"
            caption={t('chq.encashed')}
            value={tiles ? formatMoney(tiles.encashed) : '—'}
            colour="#10B981"
          />
          <Tile
            className="chq-tile-rejected"
            caption={t('chq.rejected')}
            value={tiles ? formatMoney(tiles.rejected) : '—'}
            colour="#DC2626"
          />
        </div>

        {due.length > 0 && (
          <Card className="chq-due-panel border-2 border-[#DC2626] bg-[#DC2626]/5 p-4">
            <h2 className="text-base font-bold text-[#DC2626]">{t('chq.due_notice_title')}</h2>
            <p className="chq-due-count mt-1 text-sm text-[#991B1B]">
              {t('chq.due_notice_count', { count: due.length })}
            </p>
            <ul className="mt-2 space-y-1 text-sm">
              {due.map((c) => (
                <li key={c.id} className="chq-due-line">
                  <button
                    type="button"
                    className="font-bold text-[#DC2626] underline"
                    dir="ltr"
                    onClick={() => openDetail(c)}
                  >
                    {c.cheque_number}
                  </button>
                  {' — '}
                  <WholeValues
                    t={t}
                    k="chq.due_notice_msg"
                    vars={{
                      num: ltrIsolate(String(c.cheque_number ?? '')),
                      date: ltrIsolate(chequeDueDate(c) ?? ''),
                    }}
                  />
                </li>
              ))}
            </ul>
          </Card>
        )}

        {form && (
          <ChequeForm
            key={form.generation}
            editing={form.editing}
            clientOptions={clientOptions}
            supplierOptions={supplierOptions}
            busy={saving}
            onSave={saveForm}
            onClose={() => setForm(null)}
          />
        )}

        {lists === undefined ? (
          <Card>
            <Spinner />
          </Card>
        ) : cheques.length === 0 ? (
          <Card className="chq-none px-6 py-12 text-center text-slate-500">{t('chq.none')}</Card>
        ) : (
          <Card className="space-y-4 p-4">
            <SearchField
              label={t('chq.search_label')}
              caption={t('chq.search_label')}
              value={search}
              onChange={setSearch}
            />
            {/* Ten columns: where they do not fit side by side, the encashment date goes under the due
                date and the versements under the amount. */}
            <div className="x-scroll @container">
              <DataTable
                columns={columns.map((c) => ({ ...c, headerClassName: 'normal-case tracking-normal' }))}
                rows={shown}
                rowKey={(c) => c.id}
                dense
                empty={<p className="chq-none-match py-6 text-center text-slate-500">{t('chq.none_match')}</p>}
              />
            </div>
          </Card>
        )}
      </div>

      {detailCheque && (
        <ChequeDetail
          cheque={detailCheque}
          versements={versements}
          client={clientOf(detailCheque)}
          supplier={supplierOf(detailCheque)}
          typed={versement}
          busy={addingVersement}
          now={now}
          onType={(patch) => setVersement((v) => ({ ...v, ...patch }))}
          onAdd={() => void addVersement()}
          onDelete={deleteVersement}
          onClose={() => setDetail(null)}
        />
      )}
    </section>
  );
}
