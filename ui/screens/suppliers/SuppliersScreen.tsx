import './texts';
import { Boxes, Mail, Pencil, Phone, Plus, Trash2, type LucideIcon } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState, type FormEvent, type ReactNode } from 'react';
import { removeWithDependents } from '../../data/ops/rows';
import { isChequeCounterparty } from '../../data/rules/counterparties';
import { productCounts, searchSuppliers, visibleSuppliers } from '../../data/rules/suppliers';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { EmailText } from '../../shell/widgets/EmailText';
import { Field } from '../../shell/widgets/Field';
import { IconButton } from '../../shell/widgets/IconButton';
import { PanelCard } from '../../shell/widgets/PanelCard';
import { SearchField } from '../../shell/widgets/SearchField';
import { Spinner } from '../../shell/widgets/Spinner';
import { textIsolate } from '../../shell/format';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Supplier = RowOf<'suppliers'>;

interface SupplierData {
  suppliers: Supplier[];
  counts: Map<number, number>;
}

/** The suppliers and their product counts: undefined until the first load ends; a failed load gives none. */
function useSupplierData() {
  const [data, setData] = useState<SupplierData | undefined>(undefined);
  const reload = useCallback(async () => {
    try {
      const [suppliers, perSupplier] = await Promise.all([
        entityApi.list('suppliers'),
        entityApi.countBy('inventory_items', 'supplier_id'),
      ]);
      setData({ suppliers: suppliers ?? [], counts: productCounts(perSupplier) });
    } catch (err) {
      console.error('[VORN] list failed', err);
      setData({ suppliers: [], counts: new Map() });
    }
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);
  return { data, reload };
}

/** What the form saves: each field as typed, an empty one as the empty text. */
function supplierRow(form: FormData) {
  const text = (name: string) => String(form.get(name) ?? '');
  return { name: text('name'), contact_person: text('contact'), email: text('email'), phone: text('phone') };
}

/** The supplier's name as stored now; the loaded one when it cannot be read. */
async function storedName(supplier: Supplier): Promise<unknown> {
  try {
    const rows = await entityApi.listWhere('suppliers', 'id', Number(supplier.id));
    return rows.find((row) => Number(row.id) === Number(supplier.id))?.name ?? supplier.name;
  } catch {
    return supplier.name;
  }
}

/** The suppliers screen: the firms that deliver the shop's products. */
export default function SuppliersScreen() {
  const { t } = useI18n();
  const popups = usePopups();
  const { data, reload } = useSupplierData();
  const [search, setSearch] = useState('');
  // The form: closed, open for a new supplier (null), or open on one supplier.
  const [form, setForm] = useState<{ editing: Supplier | null; generation: number } | null>(null);
  const [busy, setBusy] = useState(false);

  const visible = useMemo(() => visibleSuppliers(data?.suppliers), [data]);
  const shown = useMemo(() => searchSuppliers(visible, search), [visible, search]);

  const openForm = (editing: Supplier | null) => setForm((f) => ({ editing, generation: (f?.generation ?? 0) + 1 }));

  const save = async (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    if (!form || busy) return;
    const row = supplierRow(new FormData(e.currentTarget));
    const editing = form.editing;
    setBusy(true);
    try {
      if (editing) await entityApi.update('suppliers', editing.id, row);
      else await entityApi.create('suppliers', row);
    } catch (err) {
      console.error('[VORN] save supplier failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('sup.save_err'), err) });
      return;
    } finally {
      setBusy(false);
    }
    setForm(null);
    await reload();
    popups.toast({ kind: 'success', message: t(editing ? 'sup.save_ok_edit' : 'sup.save_ok_add') });
  };

  const remove = async (supplier: Supplier) => {
    // The name decides, as stored now: a row renamed since the list loaded
    // must not take a cheque counterparty's cheques with it.
    if (isChequeCounterparty(supplier.name) || isChequeCounterparty(await storedName(supplier))) {
      popups.toast({ kind: 'error', message: t('sup.cheque_protected') });
      return;
    }
    const n = data?.counts.get(Number(supplier.id)) ?? 0;
    const message =
      t('sup.delete_msg', { name: textIsolate(supplier.name) }) +
      (n > 0 ? t('sup.delete_msg_products', { n }) : t('sup.delete_msg_plain'));
    const confirmed = await popups.confirm({
      title: t('sup.delete_title'),
      message,
      danger: true,
      confirmLabel: t('common.delete'),
      cancelLabel: t('common.cancel'),
    });
    if (!confirmed) return;
    try {
      await removeWithDependents('suppliers', supplier.id);
    } catch (err) {
      console.error('[VORN] remove supplier failed', err);
      popups.toast({ kind: 'error', message: t('sup.delete_err') });
      return;
    }
    if (form?.editing && Number(form.editing.id) === Number(supplier.id)) setForm(null);
    await reload();
  };

  return (
    <section className="screen" data-screen="suppliers">
      <PageHeader
        title={t('sup.title')}
        subtitle={t('sup.subtitle')}
        action={
          <Button tone="amber" shape="compact" className="sup-add" onClick={() => openForm(null)}>
            <Plus size={16} aria-hidden />
            {t('sup.add')}
          </Button>
        }
      />
      <div className="space-y-6 p-6">
        {form && (
          <PanelCard
            className="sup-form"
            title={t(form.editing ? 'sup.edit' : 'sup.new')}
            onClose={() => setForm(null)}
            closeLabel={t('common.close')}
          >
            <form key={form.generation} onSubmit={save}>
              <fieldset disabled={busy} className="grid grid-cols-1 gap-4 md:grid-cols-2">
                <Field label={t('sup.name')} name="name" required defaultValue={form.editing?.name ?? ''} />
                <Field label={t('sup.contact')} name="contact" defaultValue={form.editing?.contact_person ?? ''} />
                <Field
                  label={t('sup.email')}
                  name="email"
                  type="email"
                  dir="ltr"
                  defaultValue={form.editing?.email ?? ''}
                />
                <Field label={t('sup.phone')} name="phone" dir="ltr" defaultValue={form.editing?.phone ?? ''} />
                <div className="flex flex-wrap gap-2 md:col-span-2">
                  <Button type="submit">{t(form.editing ? 'common.save' : 'sup.submit_add')}</Button>
                  <Button tone="plain" onClick={() => setForm(null)}>
                    {t('common.cancel')}
                  </Button>
                </div>
              </fieldset>
            </form>
          </PanelCard>
        )}

        {data === undefined ? (
          <Spinner />
        ) : visible.length === 0 ? (
          <Card className="sup-empty px-6 py-12 text-center text-slate-500">{t('sup.none')}</Card>
        ) : (
          <>
            <SearchField
              name="sup-search"
              caption={t('sup.search_label')}
              label={t('sup.search_label')}
              value={search}
              onChange={setSearch}
            />
            {shown.length === 0 ? (
              <Card className="sup-empty px-6 py-12 text-center text-slate-500">{t('sup.none_match')}</Card>
            ) : (
              <div className="grid grid-cols-1 gap-4 md:grid-cols-2 wide:grid-cols-3">
                {shown.map((supplier) => (
                  <SupplierCard
                    key={supplier.id}
                    supplier={supplier}
                    count={data.counts.get(Number(supplier.id)) ?? 0}
                    onEdit={() => openForm(supplier)}
                    onDelete={() => void remove(supplier)}
                  />
                ))}
              </div>
            )}
          </>
        )}
      </div>
    </section>
  );
}

function SupplierCard({
  supplier,
  count,
  onEdit,
  onDelete,
}: {
  supplier: Supplier;
  count: number;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { t } = useI18n();
  return (
    <Card className="sup-card p-5" data-id={supplier.id}>
      <div className="flex items-start gap-3">
        <div className="flex size-11 shrink-0 items-center justify-center rounded-xl bg-ink text-warn">
          <Boxes size={22} aria-hidden />
        </div>
        <div className="min-w-0 flex-1">
          <h3 className="sup-name font-bold break-words text-ink">{supplier.name}</h3>
          <p className="sup-count text-sm text-slate-500">{t('sup.products_count', { n: count })}</p>
        </div>
        {/* These two tooltips are French in every language. */}
        <IconButton icon={Pencil} label="Modifier" tone="info" onClick={onEdit} />
        <IconButton icon={Trash2} label="Supprimer" tone="danger" onClick={onDelete} />
      </div>
      {(supplier.contact_person || supplier.email || supplier.phone) && (
        <div className="mt-4 space-y-1.5 border-t border-line pt-3 text-sm text-slate-600">
          {supplier.contact_person && (
            <p className="sup-contact truncate" title={`${t('sup.contact_label')} ${supplier.contact_person}`}>
              <span className="font-semibold">{t('sup.contact_label')}</span> {supplier.contact_person}
            </p>
          )}
          {supplier.email && (
            <ContactLine className="sup-email" icon={Mail}>
              <EmailText email={supplier.email} />
            </ContactLine>
          )}
          {supplier.phone && (
            <ContactLine className="sup-phone" icon={Phone}>
              {supplier.phone}
            </ContactLine>
          )}
        </div>
      )}
    </Card>
  );
}

/**
 * An e-mail or phone line of a supplier card: its icon, then the text left to
 * right in every language, whole, on more lines when the card is narrow.
 */
function ContactLine({
  className,
  icon: Icon,
  children,
}: {
  className: string;
  icon: LucideIcon;
  children: ReactNode;
}) {
  return (
    <p className={`${className} flex items-center gap-2`}>
      <Icon size={14} className="shrink-0 text-slate-400" aria-hidden />
      <span className="min-w-0 [overflow-wrap:anywhere]" dir="ltr">
        {children}
      </span>
    </p>
  );
}
