import './texts';
import { Pencil, Plus, SquareMinus, SquarePlus, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { removeWithDependents } from '../../data/ops/rows';
import { applyStockChange } from '../../data/ops/stock';
import { todayUtc } from '../../data/rules/dates';
import { inventoryLine, restockTarget, supplierNames, type InventoryLine } from '../../data/rules/inventory';
import { searchItems } from '../../data/rules/items';
import { sameId } from '../../data/rules/numbers';
import {
  checkProductForm,
  QUANTITY_RANGE_TEXT,
  type ItemFormErrors,
  type ProductFormFields,
} from '../../data/rules/items';
import { StockLimitError } from '../../data/rules/stockMoves';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatMoney, formatNumber, textIsolate } from '../../shell/format';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { DataTable, type Column } from '../../shell/widgets/DataTable';
import { IconButton } from '../../shell/widgets/IconButton';
import { Pill } from '../../shell/widgets/Pill';
import { SearchField } from '../../shell/widgets/SearchField';
import { Spinner } from '../../shell/widgets/Spinner';
import { useRevealMore } from '../../shell/widgets/useRevealMore';
import { MovementPanel, panelQty, type MovementMode, type MovementPanelState } from './MovementPanel';
import { ProductForm } from './ProductForm';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Item = RowOf<'inventory_items'>;
type Supplier = RowOf<'suppliers'>;

interface Lists {
  items: Item[];
  suppliers: Supplier[];
  /** False while only the first view's products are in, the whole list still being read. */
  whole: boolean;
}

const PILL_TONE = { out: 'danger', low: 'warn', ok: 'ok' } as const;

/**
 * The rows drawn at first, and each time the list comes near its end: a
 * screenful and more. Opening a large shop reads these newest products
 * first, so the table shows before the whole list has come.
 */
const FIRST_VIEW = 40;

async function readLists(): Promise<Lists> {
  const [items, suppliers] = await Promise.all([entityApi.list('inventory_items'), entityApi.list('suppliers')]);
  return { items: items ?? [], suppliers: suppliers ?? [], whole: true };
}

/** The products screen: stock, prices and suppliers, with restocks and stock-outs. */
export default function InventoryScreen() {
  const { t } = useI18n();
  const popups = usePopups();
  const [params] = useSearchParams();
  const [lists, setLists] = useState<Lists | undefined>(undefined);
  const [search, setSearch] = useState('');
  // The form: closed, or open on a product (null for a new one); `generation` rebuilds it.
  const [form, setForm] = useState<{ editing: Item | null; generation: number } | null>(null);
  const [errors, setErrors] = useState<ItemFormErrors>({});
  const [panel, setPanel] = useState<(MovementPanelState & { generation: number }) | null>(null);
  // Writes in flight: refs answer a second click at once, state disables the controls.
  const saving = useRef(false);
  const moving = useRef(false);
  const [busy, setBusy] = useState({ form: false, panel: false });

  // The address as it is when a load ends (read by `reload`, which outlives renders).
  const paramsRef = useRef(params);
  useEffect(() => {
    paramsRef.current = params;
  }, [params]);
  // Each opening gets a new generation, so the form or the panel starts afresh.
  const generation = useRef(0);

  const openForm = useCallback((editing: Item | null) => {
    setErrors({});
    setForm({ editing, generation: ++generation.current });
  }, []);
  const openPanel = useCallback((id: number, mode: MovementMode) => {
    setPanel({ id, mode, text: '1', generation: ++generation.current });
  }, []);

  // Unmounted: a read of the whole list not started yet is not started at all.
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  /**
   * Loads both lists, then follows the address's `new` and `restock`
   * requests. On opening, the newest products come first and show at once
   * (the top of the list, newest first, with no search), then the whole
   * list, which a search, the requests and every later step wait for; when
   * the newest are fewer than the first view, they are the whole list. A
   * reload after a write keeps the rows shown until the whole list is read.
   */
  const reload = useCallback(
    async (opening = false) => {
      let next: Lists;
      try {
        if (opening) {
          const [newest, suppliers] = await Promise.all([
            entityApi.listNewest('inventory_items', FIRST_VIEW),
            entityApi.list('suppliers'),
          ]);
          const whole = (newest ?? []).length < FIRST_VIEW;
          next = { items: newest ?? [], suppliers: suppliers ?? [], whole };
          if (!whole) {
            setLists(next);
            if (!shown.current) return;
            next = await readLists();
          }
        } else {
          next = await readLists();
        }
      } catch (err) {
        console.error('[VORN] list failed', err);
        next = { items: [], suppliers: [], whole: true };
      }
      setLists(next);
      const query = paramsRef.current;
      if (query.get('new') === '1') openForm(null);
      const target = restockTarget(next.items, query.get('restock'));
      if (target) openPanel(target.id, 'in');
    },
    [openForm, openPanel],
  );

  useEffect(() => {
    void reload(true);
  }, [reload]);

  // Until the whole list is in, only an empty search can be answered: its first rows are the newest.
  const answered = lists !== undefined && (lists.whole || search === '');
  const found = useMemo(() => (answered ? searchItems(lists?.items, search) : []), [answered, lists, search]);
  const names = useMemo(() => supplierNames(lists?.suppliers), [lists]);
  // A large shop draws its rows as they scroll near, a first view at a time,
  // so opening and each keystroke draw little. Only the drawn rows get their line.
  const reveal = useRevealMore(found.length, search, FIRST_VIEW);
  const lines = useMemo(
    () => (reveal.more ? found.slice(0, reveal.shown) : found).map((item) => inventoryLine(item, names)),
    [found, names, reveal.more, reveal.shown],
  );

  const saveProduct = async (fields: ProductFormFields) => {
    if (!form || saving.current) return;
    const check = checkProductForm(fields);
    if (!check.ok) {
      if (check.problem === 'supplier') {
        popups.toast({ kind: 'error', message: t('inv.select_supplier') });
      } else {
        setErrors(check.errors);
        popups.toast({ kind: 'error', message: t('inv.fix_errors') });
      }
      return;
    }
    setErrors({});
    const editing = form.editing;
    saving.current = true;
    setBusy((b) => ({ ...b, form: true }));
    try {
      if (editing) await entityApi.update('inventory_items', editing.id, check.row);
      else await entityApi.create('inventory_items', check.row);
    } catch (err) {
      console.error('[VORN] save failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('inv.save_err'), err) });
      return;
    } finally {
      saving.current = false;
      setBusy((b) => ({ ...b, form: false }));
    }
    setForm(null);
    await reload();
    popups.toast({ kind: 'success', message: t(editing ? 'inv.save_ok_edit' : 'inv.save_ok_add') });
  };

  const removeProduct = async (item: Item) => {
    const confirmed = await popups.confirm({
      title: t('inv.delete_title'),
      message: t('inv.delete_msg', { name: textIsolate(item.name) }),
      danger: true,
      confirmLabel: t('common.delete'),
      cancelLabel: t('common.cancel'),
    });
    if (!confirmed) return;
    try {
      await removeWithDependents('inventory_items', item.id);
    } catch (err) {
      console.error('[VORN] remove failed', err);
      popups.toast({ kind: 'error', message: t('inv.delete_err') });
      return;
    }
    if (sameId(form?.editing?.id, item.id)) setForm(null);
    if (sameId(panel?.id, item.id)) setPanel(null);
    await reload();
  };

  const panelItem = panel ? lists?.items.find((item) => sameId(item.id, panel.id)) : undefined;

  const validateMovement = async () => {
    if (!panel || moving.current) return;
    const qty = panelQty(panel.text);
    if (!(qty > 0) || !panelItem) return;
    const change = panel.mode === 'in' ? qty : -qty;
    moving.current = true;
    setBusy((b) => ({ ...b, panel: true }));
    try {
      await applyStockChange(panelItem.id, change, panel.mode === 'in' ? 'restock' : 'sale', todayUtc());
    } catch (err) {
      if (err instanceof StockLimitError) {
        // Refused as the form refuses such a quantity, so that no product ends up beyond its range.
        setPanel((p) => (p ? { ...p, error: QUANTITY_RANGE_TEXT } : p));
        return;
      }
      console.error('[VORN] movement failed', err);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('inv.save_err'), err) });
      return;
    } finally {
      moving.current = false;
      setBusy((b) => ({ ...b, panel: false }));
    }
    setPanel(null);
    await reload();
  };

  // The columns take the widths their values need, the amounts whole on one
  // line and the names wrapping between their words: shares of a fixed width
  // would cut nine-digit amounts or push the actions out of the default window.
  const columns: Column<InventoryLine<Item>>[] = [
    {
      header: t('inv.col_product'),
      // Words stay whole unless one alone is wider than the column, which
      // keeps a readable width when the table has to scroll sideways. The
      // SKU, one long word, takes the column's width and no more, cut with
      // its whole text in its tooltip.
      cell: ({ item }) => (
        <>
          <div className="inv-name min-w-32 font-bold break-words" title={item.name ?? ''}>
            {item.name}
          </div>
          <div className="w-0 min-w-full truncate text-xs text-slate-400" title={item.sku ?? ''}>
            {item.sku}
          </div>
        </>
      ),
    },
    {
      header: t('inv.supplier'),
      cell: ({ supplierName }) => <div className="inv-supplier break-words">{supplierName}</div>,
    },
    {
      header: t('inv.col_qty'),
      align: 'center',
      cellClassName: 'inv-qty whitespace-nowrap',
      cell: ({ item, level }) => <Pill tone={PILL_TONE[level]}>{formatNumber(item.quantity)}</Pill>,
    },
    {
      header: t('inv.col_threshold'),
      align: 'center',
      cellClassName: 'whitespace-nowrap',
      cell: ({ item }) => formatNumber(item.reorder_level),
    },
    {
      header: t('inv.col_sale'),
      align: 'center',
      cellClassName: 'whitespace-nowrap',
      cell: ({ item }) => formatMoney(item.unit_price),
    },
    {
      header: t('inv.col_purchase'),
      align: 'center',
      cellClassName: 'whitespace-nowrap',
      cell: ({ purchasePrice }) => formatMoney(purchasePrice),
    },
    {
      header: t('inv.col_value'),
      align: 'center',
      cellClassName: 'inv-value whitespace-nowrap',
      cell: ({ value }) => formatMoney(value),
    },
    {
      header: t('act.actions'),
      align: 'center',
      // A narrow column: its header keeps its letters as written, on one line.
      cellClassName: '!px-1',
      headerClassName: '!px-1 normal-case tracking-normal',
      cell: ({ item }) => (
        <div className="inv-actions mx-auto grid w-fit grid-cols-2 gap-0.5">
          <IconButton
            small
            icon={SquarePlus}
            tone="ok"
            label={t('act.restock')}
            onClick={() => openPanel(item.id, 'in')}
          />
          <IconButton
            small
            icon={SquareMinus}
            tone="warn"
            label={t('act.stock_out')}
            onClick={() => openPanel(item.id, 'out')}
          />
          <IconButton small icon={Pencil} tone="info" label={t('common.edit')} onClick={() => openForm(item)} />
          <IconButton
            small
            icon={Trash2}
            tone="danger"
            label={t('common.delete')}
            onClick={() => void removeProduct(item)}
          />
        </div>
      ),
    },
  ];

  return (
    <section className="screen" data-screen="inventory">
      <PageHeader
        title={t('inv.title')}
        subtitle={t('inv.subtitle')}
        action={
          <Button tone="amber" shape="compact" className="inv-add" onClick={() => openForm(null)}>
            <Plus size={16} aria-hidden />
            {t('inv.add')}
          </Button>
        }
      />
      <div className="space-y-6 p-6">
        <SearchField
          name="inv-search"
          caption={t('inv.search')}
          label={t('inv.search')}
          value={search}
          onChange={setSearch}
        />
        {form && (
          <ProductForm
            key={form.generation}
            editing={form.editing}
            storedQuantity={lists?.items.find((item) => sameId(item.id, form.editing?.id))?.quantity}
            suppliers={lists?.suppliers ?? []}
            errors={errors}
            busy={busy.form}
            onSubmit={(fields) => void saveProduct(fields)}
            onClose={() => setForm(null)}
          />
        )}
        {panel && (
          <MovementPanel
            key={panel.generation}
            panel={panel}
            productName={panelItem?.name ?? ''}
            busy={busy.panel}
            onChange={(text) => setPanel((p) => (p ? { ...p, text, error: undefined } : p))}
            onValidate={() => void validateMovement()}
            onClose={() => setPanel(null)}
          />
        )}
        <Card className="overflow-hidden">
          {!answered ? (
            <Spinner />
          ) : lines.length === 0 ? (
            <p className="inv-empty px-6 py-12 text-center text-slate-500">{t('inv.none')}</p>
          ) : (
            // The sentinel scrolls with the rows: a scroller bounded in height holds them.
            <div className="x-scroll">
              {/* Narrow cell padding: eight columns, three of them amounts up to nine digits, fit the default window. */}
              <DataTable columns={columns} rows={lines} rowKey={(line) => line.item.id} empty={t('inv.none')} dense />
              {reveal.more && <div ref={reveal.sentinel} className="h-px" aria-hidden />}
            </div>
          )}
        </Card>
      </div>
    </section>
  );
}
