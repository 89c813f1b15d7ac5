import './texts';
import { Plus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { saveClient } from '../../data/ops/clients';
import { removeWithDependents } from '../../data/ops/rows';
import {
  capitalizeFirst,
  clientRows,
  clientTiles,
  filterClients,
  searchClients,
  type ClientForm,
  type ClientLists,
  type ClientRow,
  type ClientStatusFilter,
} from '../../data/rules/clients';
import { todayUtc } from '../../data/rules/dates';
import { PAYMENT_METHODS } from '../../data/rules/vocabulary';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf, TableName } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatMoney, textIsolate } from '../../shell/format';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { Field } from '../../shell/widgets/Field';
import { PanelCard } from '../../shell/widgets/PanelCard';
import { SearchField } from '../../shell/widgets/SearchField';
import { SelectField } from '../../shell/widgets/SelectField';
import { Spinner } from '../../shell/widgets/Spinner';
import { useRevealMore } from '../../shell/widgets/useRevealMore';
import { ClientTable } from './ClientLines';
import { Tile } from './Tile';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Client = RowOf<'clients'>;

/** One table, read on its own: a failed read leaves it empty and the others load. */
async function readGuarded<T extends TableName, R = RowOf<T>>(
  table: T,
  read: (table: T) => Promise<R[]> = (t) => entityApi.list(t) as Promise<R[]>,
): Promise<R[]> {
  try {
    return (await read(table)) ?? [];
  } catch (err) {
    console.error(`[VORN] list ${table} failed`, err);
    return [];
  }
}

/**
 * The six tables of the list, one after the other; undefined until the first
 * load ends. Of the invoices, cheques and versements only the columns the
 * figures use are read: those tables are the long ones, and an invoice's
 * lines alone weigh more than the whole list shows.
 */
function useClientLists() {
  const [lists, setLists] = useState<ClientLists | undefined>(undefined);
  const reload = useCallback(async () => {
    const clients = await readGuarded('clients');
    const invoices = await readGuarded('invoices', (t) => entityApi.listColumns(t, ['client_id', 'issue_date']));
    const cheques = await readGuarded('cheques', (t) =>
      entityApi.listColumns(t, ['id', 'client_id', 'status', 'amount']),
    );
    const chequePayments = await readGuarded('cheque_payments', (t) =>
      entityApi.listColumns(t, ['cheque_id', 'amount']),
    );
    const methods = await readGuarded('client_payment_methods');
    const extras = await readGuarded('client_extra');
    setLists({ clients, invoices, cheques, chequePayments, methods, extras });
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);
  return { lists, reload };
}

function formValues(data: FormData, method: string): ClientForm {
  const text = (name: string) => String(data.get(name) ?? '');
  return {
    name: text('name'),
    phone: text('phone'),
    email: text('email'),
    address: text('address'),
    ice: text('ice'),
    ifTax: text('if_tax'),
    total: text('total'),
    paid: text('paid'),
    method,
    paidDate: text('paid_date'),
  };
}

const METHOD_OPTIONS = PAYMENT_METHODS.map((m) => ({ value: m, label: capitalizeFirst(m) }));

/** The clients: what each owes and has paid, with the form that adds, edits and settles them. */
export default function ClientsScreen() {
  const { t, dir } = useI18n();
  const popups = usePopups();
  const { lists, reload } = useClientLists();
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<ClientStatusFilter>('all');
  // The form: closed, or open on a new client (row null) or on one row.
  const [form, setForm] = useState<{ row: ClientRow | null; generation: number } | null>(null);
  const [method, setMethod] = useState('');
  const [busy, setBusy] = useState(false);

  const rows = useMemo(() => (lists ? clientRows(lists) : []), [lists]);
  const filtered = useMemo(() => filterClients(rows, status), [rows, status]);
  const tiles = useMemo(() => clientTiles(filtered), [filtered]);
  const shown = useMemo(() => searchClients(filtered, search), [filtered, search]);
  const reveal = useRevealMore(shown.length, `${status}\u0000${search}`, 100);

  const openForm = (row: ClientRow | null) => {
    setMethod(row ? row.method || String(row.client.payment_method ?? '') : '');
    setForm((f) => ({ row, generation: (f?.generation ?? 0) + 1 }));
  };

  const save = async (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    if (!form || busy) return;
    const editing = form.row;
    const values = formValues(new FormData(e.currentTarget), method);
    setBusy(true);
    try {
      await saveClient({
        editingId: editing ? editing.client.id : null,
        form: values,
        hadMethodRow: editing?.hasMethodRow ?? false,
        today: todayUtc(),
      });
    } catch (err) {
      console.error('[VORN] save client failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('cli.save_err'), err) });
      return;
    } finally {
      setBusy(false);
    }
    setForm(null);
    await reload();
    popups.toast({ kind: 'success', message: t(editing ? 'cli.save_ok_edit' : 'cli.save_ok_add') });
  };

  const remove = async (client: Client) => {
    const confirmed = await popups.confirm({
      title: t('cli.delete_title'),
      message: t('cli.delete_msg', { name: textIsolate(client.name) }),
      danger: true,
      confirmLabel: t('common.delete'),
      cancelLabel: t('common.cancel'),
    });
    if (!confirmed) return;
    try {
      await removeWithDependents('clients', client.id);
    } catch (err) {
      console.error('[VORN] remove client failed', err);
      popups.toast({ kind: 'error', message: t('cli.delete_err') });
      return;
    }
    if (form?.row && Number(form.row.client.id) === Number(client.id)) setForm(null);
    await reload();
  };

  // The lines' two buttons call through these, kept the same from one drawing
  // to the next so a line that stays on screen is not drawn again.
  const latest = useRef({ openForm, remove });
  latest.current = { openForm, remove };
  const editRow = useCallback((row: ClientRow) => latest.current.openForm(row), []);
  const removeClient = useCallback((client: Client) => void latest.current.remove(client), []);

  const editing = form?.row ?? null;
  const money = (value: number) => (lists ? formatMoney(value) : '—');

  return (
    <section className="screen" data-screen="clients">
      <PageHeader
        title={t('cli.title')}
        subtitle={t('cli.subtitle')}
        action={
          <Button tone="amber" shape="compact" className="cli-add" onClick={() => openForm(null)}>
            <Plus size={16} aria-hidden />
            {t('cli.add')}
          </Button>
        }
      />
      <div className="space-y-6 p-6">
        <div className="cli-tiles grid grid-cols-2 gap-4 wide:grid-cols-4">
          <Tile className="cli-tile-total" caption={t('cli.total_due')} value={money(tiles.total)} />
          <Tile className="cli-tile-paid" caption={t('cli.paid')} value={money(tiles.paid)} tone="ok" />
          <Tile
            className="cli-tile-cheques"
            caption={t('cli.cheques_pending')}
            value={money(tiles.cheques)}
            tone="info"
          />
          <Tile
            className="cli-tile-remaining"
            caption={t('cli.remaining_incl')}
            value={money(tiles.remaining)}
            tone="warn"
          />
        </div>

        {form && (
          <PanelCard
            className="cli-form"
            title={t(editing ? 'cli.edit' : 'cli.new')}
            onClose={() => setForm(null)}
            closeLabel={t('common.close')}
          >
            <form key={form.generation} onSubmit={save}>
              <fieldset disabled={busy} className="grid grid-cols-1 gap-4 md:grid-cols-2">
                <Field label={t('cli.name')} name="name" required defaultValue={editing?.client.name ?? ''} />
                <Field label={t('cli.phone')} name="phone" dir="ltr" defaultValue={editing?.client.phone ?? ''} />
                <Field
                  label={t('cli.email')}
                  name="email"
                  type="email"
                  dir="ltr"
                  defaultValue={editing?.client.email ?? ''}
                />
                <Field
                  label={t('cli.address')}
                  name="address"
                  fieldClassName="md:col-span-2"
                  defaultValue={editing?.client.address ?? ''}
                />
                <Field label={t('cli.ice')} name="ice" maxLength={15} dir="ltr" defaultValue={editing?.ice ?? ''} />
                <Field label={t('cli.if')} name="if_tax" dir="ltr" defaultValue={editing?.ifTax ?? ''} />
                <Field
                  label={t('cli.total_amount')}
                  name="total"
                  type="number"
                  min={0}
                  step={0.01}
                  required
                  dir="ltr"
                  defaultValue={editing?.client.total_amount ?? 0}
                />
                <Field
                  label={t('cli.paid_amount')}
                  name="paid"
                  type="number"
                  min={0}
                  step={0.01}
                  required
                  dir="ltr"
                  defaultValue={editing?.client.paid_amount ?? 0}
                />
                <SelectField
                  className="md:col-span-2"
                  label={t('cli.payment_method')}
                  name="payment_method"
                  required
                  placeholder={t('cli.payment_method_placeholder')}
                  value={method}
                  onChange={setMethod}
                  options={METHOD_OPTIONS}
                />
                <Field
                  label={t('cli.added_date')}
                  name="added_date"
                  type="date"
                  readOnly
                  dir="ltr"
                  defaultValue={editing?.client.added_date || todayUtc()}
                />
                <Field
                  label={t('cli.paid_date')}
                  name="paid_date"
                  type="date"
                  // Where the date control falls back to a text box, only a stored date's form is let through.
                  pattern="\d{4}-\d{2}-\d{2}"
                  dir="ltr"
                  defaultValue={editing?.client.paid_date ?? ''}
                />
                <div className="flex flex-wrap gap-2 md:col-span-2">
                  <Button type="submit">{t(editing ? 'common.save' : 'act.add')}</Button>
                  <Button tone="plain" onClick={() => setForm(null)}>
                    {t('common.cancel')}
                  </Button>
                </div>
              </fieldset>
            </form>
          </PanelCard>
        )}

        {lists === undefined ? (
          <Spinner />
        ) : rows.length === 0 ? (
          <Card className="cli-empty px-6 py-12 text-center text-slate-500">{t('cli.none')}</Card>
        ) : (
          <Card className="p-4">
            <div className="mb-4 flex flex-wrap items-end gap-3">
              <SelectField
                className="w-48"
                aria-label={t('cli.status')}
                name="cli-status"
                value={status}
                onChange={(v) => setStatus(v as ClientStatusFilter)}
                options={[
                  { value: 'all', label: t('cli.status_all') },
                  { value: 'restant', label: t('cli.status_remaining') },
                  { value: 'solde', label: t('cli.status_settled') },
                ]}
              />
              <SearchField
                className="min-w-64 flex-1"
                name="cli-search"
                label={t('cli.search')}
                placeholder={t('cli.search')}
                value={search}
                onChange={setSearch}
              />
            </div>
            <div className="x-scroll @container" dir={dir}>
              <ClientTable
                rows={reveal.more ? shown.slice(0, reveal.shown) : shown}
                onEdit={editRow}
                onRemove={removeClient}
                empty={<span className="cli-none">{t(status !== 'all' ? 'cli.none_filter' : 'cli.none_match')}</span>}
              />
              {reveal.more && <div ref={reveal.sentinel} className="h-px" aria-hidden />}
            </div>
          </Card>
        )}
      </div>
    </section>
  );
}
