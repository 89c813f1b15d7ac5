import './texts';
import { ArrowDownToLine, ArrowUpFromLine, Banknote, TrendingDown, type LucideIcon } from 'lucide-react';
import { memo, startTransition, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { formatMoney, formatNumber } from '../../shell/format';
import { CountUp } from './CountUp';
import type { ListState, MovementMonth, ProductReportRow, StockFigures, SupplierGroup } from './reportModel';

/** The product table's column headings, in their order. */
const PRODUCT_COLUMNS = [
  'rep.col_product',
  'rep.col_supplier',
  'rep.col_stock',
  'rep.col_in',
  'rep.col_out',
  'rep.col_stock_value',
] as const;

function Tile({
  icon: Icon,
  label,
  tone,
  children,
}: {
  icon: LucideIcon;
  label: string;
  tone: string;
  children: ReactNode;
}) {
  return (
    <div className="rc-tile">
      <div className="rc-tile-body">
        <span className={`rc-tile-icon rc-bg-${tone}`}>
          <Icon size={20} aria-hidden />
        </span>
        <div className="min-w-0">
          <div className="rc-muted">{label}</div>
          <div className={`rc-tile-figure rc-${tone}`}>{children}</div>
        </div>
      </div>
    </div>
  );
}

const dash = '—';

/**
 * What a part of the report says in place of its figures while a list it
 * reads is on its way, or when one could not be read; nothing once all are read.
 */
export function ReadState({ state }: { state: ListState }) {
  const { t } = useI18n();
  if (state === 'ready') return null;
  return state === 'loading' ? (
    <p className="rc-state rc-muted" role="status" data-state="loading">
      {t('rep.loading')}
    </p>
  ) : (
    <p className="rc-state rc-state-failed" role="alert" data-state="failed">
      {t('rep.read_failed')}
    </p>
  );
}

/**
 * Stock value, units in and out, low products: "—" until the products are
 * read, and the units until the movements are.
 */
export function StockCard({ stock, state, moves }: { stock?: StockFigures; state: ListState; moves: ListState }) {
  const { t } = useI18n();
  return (
    <section className="report-card rc-stock">
      <div className="rc-grid4">
        <Tile icon={Banknote} label={t('rep.stock_value')} tone="green">
          {stock ? (
            <>
              <CountUp value={stock.value} />
              <span className="rc-dhs">Dhs</span>
            </>
          ) : (
            dash
          )}
        </Tile>
        <Tile icon={ArrowDownToLine} label={t('rep.in')} tone="green">
          {stock && moves === 'ready' ? formatNumber(stock.inQty) : dash}
        </Tile>
        <Tile icon={ArrowUpFromLine} label={t('rep.out')} tone="orange">
          {stock && moves === 'ready' ? formatNumber(stock.outQty) : dash}
        </Tile>
        <Tile icon={TrendingDown} label={t('rep.low_stock')} tone="red">
          {stock ? formatNumber(stock.lowCount) : dash}
        </Tile>
      </div>
      <ReadState state={state} />
    </section>
  );
}

/** The stock value of each supplier's products, largest first. */
export function SupplierCard({ groups, state }: { groups: readonly SupplierGroup[]; state: ListState }) {
  const { t } = useI18n();
  return (
    <section className="report-card rc-suppliers">
      <h2 className="rc-h2">{t('rep.by_supplier')}</h2>
      {state !== 'ready' ? (
        <ReadState state={state} />
      ) : groups.length === 0 ? (
        <p className="rc-muted rc-empty-line">{t('rep.no_supplier')}</p>
      ) : (
        groups.map((g) => (
          <div key={g.supplier.id} className="rc-supplier">
            <div className="rc-supplier-line">
              <strong>{g.supplier.name}</strong>
              <span className="rc-muted">
                {formatMoney(g.value)} · {t('rep.products_suffix', { n: g.count })}
              </span>
            </div>
            <div className="rc-track">
              <div className="rc-fill" style={{ width: `${g.width}%` }} />
            </div>
          </div>
        ))
      )}
    </section>
  );
}

/** Units in and out per month, oldest first; not shown without movements. */
export function MovementsCard({ months, state }: { months: readonly MovementMonth[]; state: ListState }) {
  const { t } = useI18n();
  if (state !== 'ready') {
    return (
      <section className="report-card rc-movements">
        <h2 className="rc-h2">{t('rep.moves_by_month')}</h2>
        <ReadState state={state} />
      </section>
    );
  }
  if (months.length === 0) return null;
  return (
    <section className="report-card rc-movements">
      <div className="rc-panel-head">
        <h2 className="rc-h2">{t('rep.moves_by_month')}</h2>
        <span className="rc-legend">
          <span>
            <span className="rc-square" style={{ background: '#10b981' }} />
            {t('rep.in')}
          </span>
          <span>
            <span className="rc-square" style={{ background: '#e58a1e' }} />
            {t('rep.out')}
          </span>
        </span>
      </div>
      <div className="rc-moves">
        {months.map((m) => (
          <div
            key={m.key}
            className="rc-move"
            data-month={m.key}
            title={`${t('rep.in_tooltip', { n: m.in })} · ${t('rep.out_tooltip', { n: m.out })}`}
          >
            <span style={{ height: `${m.inHeight}%`, background: '#10b981' }} />
            <span style={{ height: `${m.outHeight}%`, background: '#e58a1e' }} />
          </div>
        ))}
      </div>
      <div className="rc-move-keys">
        {months.map((m) => (
          <span key={m.key}>{m.key}</span>
        ))}
      </div>
    </section>
  );
}

/**
 * Rows per group of the product table. Each group is laid out on its own
 * and only once it nears the view, so opening the screen does not lay out
 * thousands of rows below the fold, and scrolling lays out one group at a time.
 */
export const PRODUCT_ROWS_PER_GROUP = 100;
/**
 * Groups drawn with the table's first drawing; the others wait until the
 * figures above are shown (`held`), then come this many at a time, each
 * step a transition of its own, so that thousands of rows never hold the
 * figures back.
 */
export const FIRST_GROUPS = 1;
export const GROUPS_PER_STEP = 20;
/** The height of a row with its name and SKU on one line each, held by a group not laid out yet. */
const ROW_HEIGHT_PX = 54.5;
/** The table's last row has no bottom border. */
const BORDER_PX = 1;

function ProductRow({ row: r, moves }: { row: ProductReportRow; moves: boolean }) {
  return (
    <tr data-item={r.item.id} role="row">
      <td>
        <strong>{r.item.name}</strong>
        <span className="rc-sku">{r.item.sku}</span>
      </td>
      <td>{r.supplier?.name ?? '—'}</td>
      <td>
        <span className={`rc-pill ${r.low ? 'rc-pill-amber' : 'rc-pill-green'}`}>{formatNumber(r.item.quantity)}</span>
      </td>
      <td className="rc-in">{moves ? formatNumber(r.inQty) : dash}</td>
      <td className="rc-out">{moves ? formatNumber(r.outQty) : dash}</td>
      <td className="rc-value">{formatMoney(r.stockValue)}</td>
    </tr>
  );
}

/**
 * A group of rows, drawn again only when its rows change: a step that draws
 * more groups leaves the drawn ones as they are.
 */
const RowGroup = memo(function RowGroup({
  rows,
  height,
  moves,
}: {
  rows: readonly ProductReportRow[];
  height: number;
  moves: boolean;
}) {
  return (
    <tbody role="rowgroup" className="rc-row-group" style={{ containIntrinsicSize: `auto ${height}px` }}>
      {rows.map((r) => (
        <ProductRow key={r.item.id} row={r} moves={moves} />
      ))}
    </tbody>
  );
});

/**
 * One row per product in stored order; the units in and out show "—" until
 * the movements are read, and stay so when they could not be.
 */
export const ProductTable = memo(function ProductTable({
  rows,
  state,
  moves,
  held,
}: {
  rows: readonly ProductReportRow[];
  state: ListState;
  moves: ListState;
  /** True while the figures above are still to come: only the first groups are drawn. */
  held: boolean;
}) {
  const { t } = useI18n();
  const groups = useMemo(() => {
    const cut: ProductReportRow[][] = [];
    for (let i = 0; i < rows.length; i += PRODUCT_ROWS_PER_GROUP) cut.push(rows.slice(i, i + PRODUCT_ROWS_PER_GROUP));
    return cut;
  }, [rows]);
  const [drawn, setDrawn] = useState(FIRST_GROUPS);
  useEffect(() => {
    if (held || drawn >= groups.length) return;
    const next = setTimeout(() => startTransition(() => setDrawn((n) => n + GROUPS_PER_STEP)), 0);
    return () => clearTimeout(next);
  }, [held, drawn, groups.length]);
  const height = (group: readonly ProductReportRow[], index: number) =>
    group.length * ROW_HEIGHT_PX - (index === groups.length - 1 ? BORDER_PX : 0);
  const withMoves = moves === 'ready';
  return (
    <section className="report-card rc-products">
      <h2 className="rc-h2" style={{ marginBottom: 12 }}>
        {t('rep.detail_by_product')}
      </h2>
      <ReadState state={state} />
      <div className="rc-scroll x-scroll">
        {/* Each row is laid out as a table of its own with the same fixed
            column widths (see reportStyles); the roles keep it one table
            for assistive technology. */}
        <table className="rc-table rc-product-table" role="table">
          <thead role="rowgroup">
            <tr role="row">
              {PRODUCT_COLUMNS.map((key) => (
                <th key={key} scope="col" role="columnheader">
                  {t(key)}
                </th>
              ))}
            </tr>
          </thead>
          {groups.map((group, index) =>
            index < drawn ? (
              <RowGroup key={index} rows={group} height={height(group, index)} moves={withMoves} />
            ) : (
              // A group still to be drawn keeps its place, so the page's height does not jump.
              <tbody key={index} aria-hidden className="rc-row-group" style={{ height: height(group, index) }} />
            ),
          )}
        </table>
      </div>
    </section>
  );
});
