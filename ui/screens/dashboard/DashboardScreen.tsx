import './texts';
import { Banknote, CircleCheck, Download, Package, TriangleAlert, Truck, Upload, type LucideIcon } from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { Link } from 'react-router';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { formatMoney, formatNumber, ltrIsolate } from '../../shell/format';
import { Card } from '../../shell/widgets/Card';
import { Spinner } from '../../shell/widgets/Spinner';
import {
  changeSign,
  initialCapital,
  latestMovements,
  lowList,
  movementLines,
  rowFor,
  rowsById,
  stockTotals,
  supplierCount,
} from './figures';
import { useLoadedRows, useLoadFailureToast } from './useLoadedRows';

type Item = Pick<RowOf<'inventory_items'>, 'id' | 'name' | 'quantity' | 'reorder_level' | 'unit_price' | 'supplier_id'>;
type Supplier = RowOf<'suppliers'>;
type Movement = RowOf<'stock_movements'>;

/** What the figures and the low list read of a product. */
const PRODUCT_COLUMNS = ['id', 'name', 'quantity', 'reorder_level', 'unit_price', 'supplier_id'] as const;
/** The recent movements shown. */
const RECENT_MOVES = 4;

const NONE: never[] = [];
const DASH = '—';

/** The stock at a glance: four figures, the latest movements, the low products and a summary of units. */
export default function DashboardScreen() {
  const { t } = useI18n();
  // The three lists load side by side; each part shows as soon as what it needs is there.
  // Of the movements only the latest few are read, greatest date first as `latestMovements` orders them.
  const products = useLoadedRows<Item>(() => entityApi.listColumns('inventory_items', PRODUCT_COLUMNS));
  const suppliers = useLoadedRows<Supplier>(() => entityApi.list('suppliers'));
  const movements = useLoadedRows<Movement>(() => entityApi.latestBy('stock_movements', 'date', RECENT_MOVES));
  useLoadFailureToast(products.failed || suppliers.failed || movements.failed);

  const items = products.rows ?? NONE;
  const supplierRows = suppliers.rows ?? NONE;
  const allLoaded = products.rows !== undefined && suppliers.rows !== undefined && movements.rows !== undefined;

  const totals = useMemo(() => stockTotals(items), [items]);
  const goodsSuppliers = useMemo(() => supplierCount(supplierRows), [supplierRows]);
  // The latest movements are picked once per load, not at every display.
  const latest = useMemo(() => latestMovements(movements.rows ?? NONE, RECENT_MOVES), [movements.rows]);
  const moveLines = useMemo(() => movementLines(latest, items), [latest, items]);
  const low = useMemo(() => lowList(items, 5), [items]);
  const supplierById = useMemo(() => rowsById(supplierRows), [supplierRows]);

  return (
    <section className="screen" data-screen="dashboard">
      <PageHeader
        title={t('dash.title')}
        subtitle={t('dash.subtitle')}
        action={
          <Link
            to="/inventory?new=1"
            className="dash-add rounded-lg bg-warn px-4 py-2 text-sm font-bold text-ink shadow-sm hover:brightness-95"
          >
            {t('dash.add_product')}
          </Link>
        }
      />
      <div className="space-y-6 p-6">
        <div className="dash-tiles grid grid-cols-1 gap-4 sm:grid-cols-2 wide:grid-cols-4">
          <KpiTile
            name="products"
            to="/inventory"
            icon={Package}
            square="bg-ink text-white"
            label={t('dash.products_in_stock')}
            value={formatNumber(totals.productCount)}
          />
          <KpiTile
            name="value"
            to="/inventory"
            icon={Banknote}
            square="bg-ok text-white"
            label={t('dash.stock_value')}
            value={allLoaded ? formatMoney(totals.stockValue) : DASH}
          />
          <KpiTile
            name="suppliers"
            to="/suppliers"
            icon={Truck}
            square="bg-slate-500 text-white"
            label={t('dash.suppliers')}
            value={formatNumber(goodsSuppliers)}
          />
          <KpiTile
            name="low"
            to="/alerts"
            icon={TriangleAlert}
            square="bg-warn text-ink"
            label={t('dash.low_stock_alerts')}
            value={formatNumber(allLoaded ? totals.lowCount : 0)}
          />
        </div>

        <div className="grid grid-cols-1 gap-6 lg:grid-cols-3">
          <Card className="dash-moves p-5 lg:col-span-2">
            <CardHeading title={t('dash.recent_moves')} to="/reports" link={t('dash.view_reports')} />
            {movements.rows === undefined ? (
              <Spinner />
            ) : moveLines.length === 0 ? (
              <p className="dash-no-moves py-8 text-center text-sm text-slate-500">{t('dash.no_moves')}</p>
            ) : (
              <ul className="space-y-2">
                {moveLines.map(({ movement, productName, incoming }, index) => {
                  const Icon = incoming ? Download : Upload;
                  const tone = incoming ? 'text-ok' : 'text-warn';
                  const moveName = productName ?? t('dash.product_n', { id: String(movement.item_id ?? '') });
                  return (
                    <li
                      key={`${movement.id}-${index}`}
                      className="dash-move flex items-center gap-3 rounded-lg border border-line px-3 py-2"
                      data-direction={incoming ? 'in' : 'out'}
                    >
                      <span
                        className={`flex h-9 w-9 shrink-0 items-center justify-center rounded-lg ${incoming ? 'bg-ok/10' : 'bg-warn/15'} ${tone}`}
                      >
                        <Icon size={18} aria-hidden />
                      </span>
                      <div className="min-w-0 flex-1">
                        <div
                          className="dash-move-name truncate font-bold text-ink rtl:text-right"
                          dir="auto"
                          title={moveName}
                        >
                          {moveName}
                        </div>
                        <div className="dash-move-meta truncate text-xs text-slate-500">
                          {initialCapital(`${movement.movement_type ?? ''} · ${movement.date ?? ''}`)}
                        </div>
                      </div>
                      <span className={`dash-move-change font-bold ${tone}`}>
                        {ltrIsolate(changeSign(movement.quantity_change) + formatNumber(movement.quantity_change))}
                      </span>
                    </li>
                  );
                })}
              </ul>
            )}
          </Card>

          <Card className="dash-low p-5">
            <CardHeading title={t('dash.low_stock')} to="/alerts" link={t('dash.view_all')} />
            {products.rows === undefined ? (
              <Spinner />
            ) : low.length === 0 ? (
              // A list that could not be read says nothing about the stock: no healthy text then.
              products.failed ? null : (
                <div className="dash-all-good flex flex-col items-center py-6 text-center">
                  <CircleCheck size={36} className="text-ok" aria-hidden />
                  <p className="mt-2 font-bold text-ink">{t('dash.no_low')}</p>
                  <p className="text-xs text-slate-500">{t('dash.all_good')}</p>
                </div>
              )
            ) : (
              <ul className="space-y-2">
                {low.map((item) => (
                  <li
                    key={item.id}
                    className="dash-low-item flex flex-wrap items-center gap-x-3 gap-y-1 rounded-lg border border-warn/40 bg-warn/5 px-3 py-2"
                  >
                    <div className="min-w-40 flex-1">
                      <div className="dash-low-name font-bold break-words text-ink">{item.name}</div>
                      <div className="text-xs text-slate-500">
                        {t('dash.threshold', {
                          qty: String(item.quantity ?? ''),
                          level: String(item.reorder_level ?? ''),
                        })}
                      </div>
                    </div>
                    {/* The supplier stands at the end of the line, or under the name when
                        both do not fit side by side. Names wrap between their words; a word
                        breaks only when it alone is wider than its line. */}
                    <span className="dash-low-supplier ms-auto max-w-full text-end text-xs font-bold break-words text-warn">
                      {rowFor(supplierById, item.supplier_id)?.name ?? ''}
                    </span>
                  </li>
                ))}
              </ul>
            )}
            {products.rows !== undefined && totals.outCount > 0 && (
              <p className="dash-out mt-3 rounded-lg bg-danger/10 px-3 py-2 text-sm font-bold text-danger">
                {t('dash.out_of_stock', { n: totals.outCount })}
              </p>
            )}
          </Card>
        </div>

        <Card className="dash-summary p-5">
          <h2 className="mb-4 text-lg font-bold text-ink">{t('dash.summary')}</h2>
          <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
            <SummaryTile
              name="units"
              label={t('dash.total_units')}
              value={allLoaded ? formatNumber(totals.totalUnits) : DASH}
              tone="text-ink"
            />
            <SummaryTile
              name="below"
              label={t('dash.below_threshold')}
              value={formatNumber(allLoaded ? totals.lowCount : 0)}
              tone="text-warn"
            />
            <SummaryTile
              name="restock"
              label={t('dash.restock_units')}
              value={allLoaded ? formatNumber(totals.restockUnits) : DASH}
              tone="text-ok"
            />
          </div>
        </Card>
      </div>
    </section>
  );
}

function KpiTile({
  name,
  to,
  icon: Icon,
  square,
  label,
  value,
}: {
  name: string;
  to: string;
  icon: LucideIcon;
  square: string;
  label: string;
  value: ReactNode;
}) {
  return (
    // A tile too narrow for a seven-digit amount beside its square puts the
    // square above the value and label.
    <Link to={to} className="@container block rounded-xl focus-visible:outline-2 focus-visible:outline-primary">
      <Card
        className="dash-tile flex h-full items-center gap-4 p-5 transition hover:shadow-md @max-[20rem]:flex-col @max-[20rem]:items-start @max-[20rem]:gap-3"
        data-tile={name}
      >
        <span className={`flex h-12 w-12 shrink-0 items-center justify-center rounded-xl ${square}`}>
          <Icon size={24} aria-hidden />
        </span>
        <div className="min-w-0">
          <div className="dash-tile-value text-xl leading-tight font-extrabold whitespace-nowrap text-ink 2xl:text-2xl">
            {value}
          </div>
          <div className="dash-tile-label text-sm text-slate-500">{label}</div>
        </div>
      </Card>
    </Link>
  );
}

function CardHeading({ title, to, link }: { title: string; to: string; link: string }) {
  return (
    <div className="mb-4 flex items-center justify-between gap-3">
      <h2 className="text-lg font-bold text-ink">{title}</h2>
      <Link to={to} className="text-sm font-bold text-warn hover:underline">
        {link}
      </Link>
    </div>
  );
}

function SummaryTile({ name, label, value, tone }: { name: string; label: string; value: string; tone: string }) {
  return (
    <div className="rounded-lg bg-surface p-4" data-summary={name}>
      <div className="text-sm text-slate-500">{label}</div>
      <div className={`dash-summary-value mt-1 text-2xl font-extrabold ${tone}`}>{value}</div>
    </div>
  );
}
