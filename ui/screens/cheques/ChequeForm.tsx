import { useState, type FormEvent } from 'react';
import type { ChequeFields } from '../../data/rules/cheques';
import { todayUtc } from '../../data/rules/dates';
import { CHEQUE_PENDING, CHEQUE_STATUSES } from '../../data/rules/vocabulary';
import { useI18n } from '../../i18n/I18nProvider';
import { Button } from '../../shell/widgets/Button';
import { Field, FieldFrame } from '../../shell/widgets/Field';
import { PanelCard } from '../../shell/widgets/PanelCard';
import { SearchableSelect, type SelectOption } from '../../shell/widgets/SearchableSelect';
import { SelectField } from '../../shell/widgets/SelectField';
import type { Cheque } from './data';

const STATUS_OPTIONS = CHEQUE_STATUSES.map((s) => ({ value: s, label: s }));

const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));

/** The form's values as typed: what stays on screen when a save fails. */
interface Typed {
  clientId: string;
  supplierId: string;
  number: string;
  amount: string;
  date: string;
  encaissement: string;
  delay: string;
  status: string;
}

function prefill(cheque: Cheque | null): Typed {
  return {
    clientId: text(cheque?.client_id),
    supplierId: text(cheque?.supplier_id),
    number: text(cheque?.cheque_number),
    amount: cheque ? text(cheque.amount ?? 0) : '0',
    date: text(cheque?.date) || todayUtc(),
    encaissement: text(cheque?.encaissement_date),
    delay: cheque ? text(cheque.payment_delay_days ?? 0) : '0',
    status: text(cheque?.status) || CHEQUE_PENDING,
  };
}

/** The stored fields of the typed form. */
function fieldsOf(typed: Typed): ChequeFields {
  const delay = Number(typed.delay);
  return {
    client_id: Number(typed.clientId),
    supplier_id: Number(typed.supplierId),
    cheque_number: typed.number,
    amount: Number(typed.amount) || 0,
    date: typed.date,
    encaissement_date: typed.encaissement === '' ? null : typed.encaissement,
    payment_delay_days: typed.delay === '' || !Number.isFinite(delay) ? 0 : delay,
    status: typed.status,
  };
}

/** The cheque form: a new cheque, or the edited one's fields. */
export function ChequeForm({
  editing,
  clientOptions,
  supplierOptions,
  busy,
  onSave,
  onClose,
}: {
  editing: Cheque | null;
  clientOptions: readonly SelectOption[];
  supplierOptions: readonly SelectOption[];
  busy: boolean;
  /** Checks the choices and saves; true when saved. */
  onSave: (fields: ChequeFields, chosen: { client: boolean; supplier: boolean }) => Promise<boolean>;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const [typed, setTyped] = useState<Typed>(() => prefill(editing));
  const set = (patch: Partial<Typed>) => setTyped((f) => ({ ...f, ...patch }));

  const submit = async (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    if (busy) return;
    await onSave(fieldsOf(typed), { client: typed.clientId !== '', supplier: typed.supplierId !== '' });
  };

  const editKey = editing ? `edit-${editing.id}` : 'new';
  return (
    <PanelCard
      className="chq-form"
      title={editing ? t('chq.edit') : t('chq.new')}
      onClose={onClose}
      closeLabel={t('common.close')}
    >
      <form onSubmit={submit}>
        <fieldset disabled={busy} className="grid grid-cols-1 gap-4 md:grid-cols-2">
          <FieldFrame label={t('chq.client')} className="chq-client">
            <SearchableSelect
              key={`client-${editKey}`}
              name="clientId"
              options={clientOptions}
              value={typed.clientId === '' ? null : typed.clientId}
              onChange={(v) => set({ clientId: String(v) })}
              emptyLabel={t('chq.client')}
              searchLabel={t('cli.search')}
            />
          </FieldFrame>
          <FieldFrame label={t('chq.recipient')} className="chq-recipient">
            <SearchableSelect
              key={`supplier-${editKey}`}
              name="supplierId"
              options={supplierOptions}
              value={typed.supplierId === '' ? null : typed.supplierId}
              onChange={(v) => set({ supplierId: String(v) })}
              emptyLabel={t('chq.recipient')}
              searchLabel={t('chq.search_recipient')}
            />
          </FieldFrame>
          <Field
            label={t('chq.number')}
            name="number"
            required
            dir="ltr"
            value={typed.number}
            onChange={(e) => set({ number: e.target.value })}
          />
          <Field
            label={t('chq.amount')}
            name="amount"
            type="number"
            min={0}
            step={0.01}
            required
            dir="ltr"
            value={typed.amount}
            onChange={(e) => set({ amount: e.target.value })}
          />
          <Field
            label={t('chq.date')}
            name="date"
            type="date"
            required
            dir="ltr"
            value={typed.date}
            onChange={(e) => set({ date: e.target.value })}
          />
          <Field
            label={t('chq.encash_date')}
            name="encaissement_date"
            type="date"
            dir="ltr"
            value={typed.encaissement}
            onChange={(e) => set({ encaissement: e.target.value })}
          />
          <Field
            label={t('chq.payment_delay')}
            name="payment_delay_days"
            type="number"
            min={0}
            step={1}
            dir="ltr"
            value={typed.delay}
            onChange={(e) => set({ delay: e.target.value })}
          />
          <SelectField
            label={t('chq.status')}
            name="status"
            required
            value={typed.status}
            onChange={(status) => set({ status })}
            options={STATUS_OPTIONS}
          />
          <div className="flex flex-wrap gap-2 md:col-span-2">
            <Button type="submit" tone="amber" className="chq-submit" disabled={busy}>
              {editing ? t('common.save') : t('chq.save')}
            </Button>
            <Button tone="plain" onClick={onClose}>
              {t('common.cancel')}
            </Button>
          </div>
        </fieldset>
      </form>
    </PanelCard>
  );
}
