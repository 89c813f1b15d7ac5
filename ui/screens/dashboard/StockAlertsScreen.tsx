import './texts';
import { ArrowRight, CircleCheck, TriangleAlert } from 'lucide-react';
import { memo, useEffect, useMemo, useState } from 'react';
import { Link } from 'react-router';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { formatNumber, ltrIsolate } from '../../shell/format';
import { Card } from '../../shell/widgets/Card';
import { Pill } from '../../shell/widgets/Pill';
import { Spinner } from '../../shell/widgets/Spinner';
import { useRevealMore } from '../../shell/widgets/useRevealMore';
import {
  alertCounts,
  lastMovements,
  lastMoveValues,
  productLevel,
  stockAlertRows,
  type StockAlertRow,
} from './figures';
import { loadRows, useLoadFailureToast } from './useLoadedRows';

type Item = Pick<RowOf<'inventory_items'>, 'id' | 'name' | 'sku' | 'quantity' | 'reorder_level' | 'supplier_id'>;

/** What the cards read of a product. */
const PRODUCT_COLUMNS = ['id', 'name', 'sku', 'quantity', 'reorder_level', 'supplier_id'] as const;
type Supplier = RowOf<'suppliers'>;
type Movement = RowOf<'stock_movements'>;

interface AlertLists {
  /** None until the products are read. */
  items: Item[] | undefined;
  suppliers: Supplier[];
  movements: Movement[];
  itemsFailed: boolean;
  failed: boolean;
}

const START: AlertLists = { items: undefined, suppliers: [], movements: [], itemsFailed: false, failed: false };

/** Products, then suppliers, then movements, read one after the other when the screen opens. */
function useAlertLists(): AlertLists {
  const [lists, setLists] = useState<AlertLists>(START);
  useEffect(() => {
    let open = true;
    void (async () => {
      // Only the products at or below their threshold: the ones the screen shows.
      const items = await loadRows<Item>(() =>
        entityApi.listAtOrBelow('inventory_items', PRODUCT_COLUMNS, 'quantity', 'reorder_level'),
      );
      if (!open) return;
      setLists((l) => ({ ...l, items: items.rows, itemsFailed: items.failed, failed: l.failed || items.failed }));
      const suppliers = await loadRows(() => entityApi.list('suppliers'));
      if (!open) return;
      setLists((l) => ({ ...l, suppliers: suppliers.rows ?? [], failed: l.failed || suppliers.failed }));
      // Only the last movement of each low product: the one its card shows.
      const low = (items.rows ?? []).filter((item) => productLevel(item).low).map((item) => Number(item.id));
      const movements = await loadRows(() => entityApi.latestPerGroup('stock_movements', 'item_id', 'date', low));
      if (!open) return;
      setLists((l) => ({ ...l, movements: movements.rows ?? [], failed: l.failed || movements.failed }));
    })();
    return () => {
      open = false;
    };
  }, []);
  return lists;
}

const TONE = {
  out: { border: 'border-l-danger', square: 'bg-danger/10 text-danger', figure: 'text-danger' },
  low: { border: 'border-l-warn', square: 'bg-warn/15 text-warn', figure: 'text-warn' },
} as const;

/** Every product at or below its threshold, the smallest stock first, each with a way to restock it. */
export default function StockAlertsScreen() {
  const { t } = useI18n();
  const { items, suppliers, movements, itemsFailed, failed } = useAlertLists();
  useLoadFailureToast(failed);

  const rows = useMemo(() => stockAlertRows(items ?? [], suppliers), [items, suppliers]);
  const counts = alertCounts(rows);
  // Each product's last movement, found in one pass when the movements arrive.
  const last = useMemo(() => lastMovements(movements), [movements]);
  // A large shop draws its cards as they scroll near, thirty at a time.
  const reveal = useRevealMore(rows.length, undefined, 30);

  return (
    <section className="screen" data-screen="alerts">
      <PageHeader
        title={t('alert.title')}
        subtitle={t('alert.subtitle')}
        action={
          <>
            <span className="alert-out-pill">
              <Pill tone="danger">
                <TriangleAlert size={14} className="me-1" aria-hidden />
                {t('alert.out_count', { n: counts.out })}
              </Pill>
            </span>
            <span className="alert-low-pill">
              <Pill tone="warn">{t('alert.low_count', { n: counts.low })}</Pill>
            </span>
          </>
        }
      />
      <div className="space-y-3 p-6">
        {items === undefined ? (
          <Spinner />
        ) : rows.length === 0 ? (
          // A list that could not be read says nothing about the stock: no healthy text then.
          itemsFailed ? null : (
            <Card className="alert-healthy flex flex-col items-center p-10 text-center">
              <CircleCheck size={44} className="text-ok" aria-hidden />
              <h2 className="mt-3 text-lg font-bold text-ink">{t('alert.all_healthy')}</h2>
              <p className="mt-1 text-sm text-slate-500">{t('alert.all_healthy_sub')}</p>
            </Card>
          )
        ) : (
          <>
            {rows.slice(0, reveal.shown).map((row) => (
              <AlertCard key={row.item.id} row={row} lastMove={last.get(Number(row.item.id))} />
            ))}
            {reveal.more && <div ref={reveal.sentinel} className="h-px" aria-hidden />}
          </>
        )}
      </div>
    </section>
  );
}

const AlertCard = memo(function AlertCard({
  row,
  lastMove,
}: {
  row: StockAlertRow<Item, Supplier>;
  lastMove: Movement | undefined;
}) {
  const { t } = useI18n();
  const { item, supplier, needed, status } = row;
  const tone = TONE[status];
  return (
    <Card className={`alert-card border-l-4 ${tone.border} p-4`} data-status={status} data-id={item.id}>
      <div className="flex flex-wrap items-center gap-4">
        <span className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-lg ${tone.square}`}>
          <TriangleAlert size={20} aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <div className="alert-name font-bold [overflow-wrap:anywhere] text-ink">{item.name}</div>
          <div className="alert-sub text-xs [overflow-wrap:anywhere] text-slate-500">
            {`${item.sku ?? ''} · ${t('alert.supplier')} : ${supplier ? supplier.name : '—'}`}
          </div>
        </div>
        <div className="flex items-center gap-6 text-center">
          <Figure label={t('alert.current_stock')} className={`alert-qty ${tone.figure}`}>
            {formatNumber(item.quantity)}
          </Figure>
          <Figure label={t('alert.threshold')} className="alert-level text-ink">
            {formatNumber(item.reorder_level)}
          </Figure>
          <Figure label={t('alert.missing')} className="alert-missing text-ink">
            {formatNumber(needed)}
          </Figure>
        </div>
        <Link
          to={`/inventory?restock=${item.id}`}
          className="alert-restock inline-flex items-center gap-2 rounded-lg bg-ink px-4 py-2 text-sm font-bold text-white hover:brightness-125"
        >
          <ArrowRight size={16} className="rtl:rotate-180" aria-hidden />
          {t('act.restock')}
        </Link>
      </div>
      {lastMove && (
        <p className="alert-last mt-3 border-t border-line pt-3 text-xs text-slate-500">
          {t('alert.last_move', isolated(lastMoveValues(lastMove)))}
        </p>
      )}
    </Card>
  );
});

/**
 * The stored values as they are, each kept left to right so that a date or a
 * negative number keeps its order inside Arabic text.
 */
function isolated(values: Record<string, string | number>): Record<string, string> {
  return Object.fromEntries(Object.entries(values).map(([key, value]) => [key, ltrIsolate(String(value))]));
}

function Figure({ label, className, children }: { label: string; className: string; children: string }) {
  return (
    <div>
      <div className="text-[11px] text-slate-500">{label}</div>
      <div className={`text-lg font-extrabold ${className}`}>{children}</div>
    </div>
  );
}
