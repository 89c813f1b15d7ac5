import './texts';
import { useState, type FormEvent } from 'react';
import type { ItemFormErrors, ProductFormFields } from '../../data/rules/items';
import { supplierChoices } from '../../data/rules/inventory';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { Button } from '../../shell/widgets/Button';
import { Field, FieldFrame } from '../../shell/widgets/Field';
import { PanelCard } from '../../shell/widgets/PanelCard';
import { SearchableSelect } from '../../shell/widgets/SearchableSelect';

type Item = RowOf<'inventory_items'>;
type Supplier = RowOf<'suppliers'>;

const text = (value: unknown, fallback = '') => (value === null || value === undefined ? fallback : String(value));

/** The fields as typed, read from the submitted form. */
function readFields(form: HTMLFormElement): ProductFormFields {
  const data = new FormData(form);
  const get = (name: string) => String(data.get(name) ?? '');
  return {
    name: get('name'),
    sku: get('sku'),
    quantity: get('quantity'),
    reorder: get('reorder'),
    price: get('price'),
    purchasePrice: get('purchasePrice'),
    supplierId: get('supplierId'),
  };
}

/**
 * The product form: empty for a new product, filled with the edited one.
 * Its owner gives it a new `key` whenever the edited product changes, so the
 * fields start afresh.
 *
 * The quantity follows the stock while the user leaves it alone: a movement
 * recorded with the form open shows in it (`storedQuantity`, the product's
 * quantity as last loaded), and saving writes the quantity only when the user
 * changed it, never a stock the movement has since replaced.
 */
export function ProductForm({
  editing,
  storedQuantity,
  suppliers,
  errors,
  busy,
  onSubmit,
  onClose,
}: {
  editing: Item | null;
  storedQuantity?: number | null;
  suppliers: readonly Supplier[];
  errors: ItemFormErrors;
  busy: boolean;
  onSubmit: (fields: ProductFormFields) => void;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const options = supplierChoices(suppliers).map((s) => ({ value: s.id, label: text(s.name) }));
  const stored = editing ? text(storedQuantity === undefined ? editing.quantity : storedQuantity) : '0';
  // `start`: the stock the field last showed; an untouched field follows the stored one.
  const [quantity, setQuantity] = useState({ start: stored, text: stored });
  if (quantity.start !== stored && quantity.text === quantity.start) setQuantity({ start: stored, text: stored });
  const submit = (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    const fields = readFields(e.currentTarget);
    if (editing && fields.quantity === quantity.start) delete fields.quantity;
    onSubmit(fields);
  };
  const numeric = { type: 'number', min: 0, step: 'any', dir: 'ltr' } as const;
  return (
    <PanelCard
      className="inv-form"
      title={t(editing ? 'inv.edit' : 'inv.new')}
      onClose={onClose}
      closeLabel={t('common.close')}
    >
      <form onSubmit={submit}>
        <fieldset disabled={busy} className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
          <Field label={t('inv.name')} name="name" required defaultValue={text(editing?.name)} />
          <Field
            label={
              <>
                {t('inv.sku')} <span className="font-normal text-slate-400">{t('inv.sku_hint')}</span>
              </>
            }
            name="sku"
            defaultValue={text(editing?.sku)}
          />
          <Field
            label={t('inv.quantity')}
            name="quantity"
            required
            {...numeric}
            value={quantity.text}
            onChange={(e) => setQuantity({ start: quantity.start, text: e.target.value })}
            error={errors.quantity}
          />
          <Field
            label={t('inv.reorder')}
            name="reorder"
            required
            {...numeric}
            defaultValue={editing ? text(editing.reorder_level) : '0'}
            error={errors.reorder}
          />
          <Field
            label={t('inv.price')}
            name="price"
            required
            {...numeric}
            defaultValue={editing ? text(editing.unit_price) : '0'}
            error={errors.price}
          />
          <Field
            label={t('inv.purchase_price')}
            name="purchasePrice"
            {...numeric}
            defaultValue={editing ? text(editing.purchase_price) : '0'}
            error={errors.purchase_price}
          />
          <FieldFrame label={t('inv.supplier')}>
            <SearchableSelect
              name="supplierId"
              options={options}
              defaultId={editing?.supplier_id ?? null}
              emptyLabel={t('inv.supplier')}
              searchLabel={t('sup.search_label')}
            />
          </FieldFrame>
        </fieldset>
        <div className="mt-5 flex flex-wrap gap-2">
          <Button type="submit" disabled={busy}>
            {t(editing ? 'common.save' : 'act.add')}
          </Button>
          <Button tone="plain" onClick={onClose} disabled={busy}>
            {t('common.cancel')}
          </Button>
        </div>
      </form>
    </PanelCard>
  );
}
