import './texts';
import { Info, TrendingUp, TriangleAlert } from 'lucide-react';
import { Link } from 'react-router';
import { useI18n } from '../../i18n/I18nProvider';
import { formatMoney, formatNumber, ltrIsolate } from '../../shell/format';
import { EarningsKpi } from './EarningsKpi';
import { monthAndYear, monthName } from './monthNames';
import { abbreviateThousands, formatPercent, formatPlainAmount, formatSignedPercent } from './reportFormat';
import type { ListState, ReportModel, TopProduct } from './reportModel';
import { ReadState } from './StockCards';

type Earnings = ReportModel['earnings'];

/** A percent of a figure that may be negative: a negative one keeps its minus sign. */
const percentOf = (x: number) => (x < 0 ? formatSignedPercent(x) : formatPercent(x));

function MarginChart({ chart }: { chart: Earnings['chart'] }) {
  const { t, lang } = useI18n();
  return (
    <div className="rc-panel">
      <div className="rc-panel-head">
        <h3 className="rc-h2">{t('rep.earn_chart_title')}</h3>
        <span className="rc-pill rc-pill-grey">{t('rep.earn_last_6')}</span>
      </div>
      <div className="rc-chart">
        <div className="rc-axis">
          <span>{ltrIsolate(abbreviateThousands(chart.top))}</span>
          <span>{ltrIsolate(abbreviateThousands(chart.top / 2))}</span>
          <span>0</span>
        </div>
        <div className="rc-plot">
          {chart.bars.map((bar) => (
            <div
              key={bar.key}
              className="rc-col"
              data-month={bar.key}
              title={`${monthAndYear(lang, bar)} · ${formatMoney(bar.margin)}`}
            >
              {bar.height === undefined ? (
                <span className="rc-bar rc-bar-flat" />
              ) : (
                <>
                  <span className="rc-bar-value">{formatNumber(bar.margin)}</span>
                  <span className="rc-bar" style={{ height: `${bar.height}%` }} />
                </>
              )}
            </div>
          ))}
        </div>
      </div>
      <div className="rc-months">
        {chart.bars.map((bar) => (
          <span key={bar.key}>{monthName(lang, bar, 'short')}</span>
        ))}
      </div>
    </div>
  );
}

function MonthTable({ months }: { months: Earnings['months'] }) {
  const { t, lang } = useI18n();
  return (
    <div className="rc-panel">
      <div className="rc-panel-head">
        <h3 className="rc-h2">{t('rep.earn_table_title')}</h3>
      </div>
      <div className="rc-scroll x-scroll">
        <table className="rc-table rc-month-table">
          <thead>
            <tr>
              <th scope="col">{t('rep.earn_col_month')}</th>
              <th scope="col">{t('rep.earn_revenue')}</th>
              <th scope="col">{t('rep.earn_cost')}</th>
              <th scope="col">{t('rep.earn_margin')}</th>
            </tr>
          </thead>
          <tbody>
            {months.length === 0 ? (
              <tr>
                <td colSpan={4} className="rc-empty">
                  {t('rep.earn_no_data')}
                </td>
              </tr>
            ) : (
              months.map((m) => (
                <tr key={m.key} data-month={m.key}>
                  <td>
                    {monthAndYear(lang, m)}
                    {m.current && <span className="rc-pill rc-pill-green rc-now">{t('rep.earn_now')}</span>}
                  </td>
                  <td>{formatPlainAmount(m.revenue)}</td>
                  <td>{formatPlainAmount(m.cost)}</td>
                  <td>
                    <span className="rc-margin-cell">
                      {m.missing > 0 && <span className="rc-dot" title={t('rep.earn_dot_tip')} />}
                      <span
                        className={`rc-pill ${m.rate < 0 ? 'rc-pill-red' : 'rc-pill-green'} rc-rate`}
                        title={t('rep.earn_rate_tip')}
                      >
                        {percentOf(m.rate)}
                      </span>
                      <span className="rc-margin">{formatPlainAmount(m.margin)}</span>
                    </span>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      <p className="rc-note">{t('rep.earn_rate_note')}</p>
    </div>
  );
}

function TopProducts({ top }: { top: readonly TopProduct[] }) {
  const { t } = useI18n();
  return (
    <div className="rc-panel rc-top">
      <div className="rc-panel-head">
        <h3 className="rc-h2">{t('rep.earn_top_products')}</h3>
      </div>
      <div className="rc-top-row rc-top-head">
        <span>#</span>
        <span>{t('rep.earn_col_product')}</span>
        <span className="rc-bar-cell">{t('rep.earn_repartition')}</span>
        <span className="rc-share rc-end">{t('rep.earn_share')}</span>
        <span className="rc-end">{t('rep.earn_margin')}</span>
      </div>
      {top.map((p, i) => (
        <div key={p.articleId} className="rc-top-row rc-top-product" data-article={p.articleId}>
          <span className={`rc-place rc-place-${i + 1}`}>{i + 1}</span>
          <div className="min-w-0">
            <div className="rc-name">
              <span className="rc-product-name" dir="auto" title={p.name}>
                {p.name}
              </span>
              {p.missing > 0 && (
                <span className="rc-estimated" title={t('rep.earn_estimated_tip')}>
                  {t('rep.earn_estimated')}
                </span>
              )}
            </div>
            <div className="rc-muted rc-per-unit">
              {formatNumber(p.quantity)} {t('rep.earn_qty_suffix')} ·{' '}
              {t('rep.earn_per_unit', { amount: formatPlainAmount(p.perUnit) })}
            </div>
          </div>
          <div className="rc-bar-cell rc-track">
            <div className="rc-fill" style={{ width: `${p.width}%` }} />
          </div>
          <span className="rc-share rc-end" title={t('rep.earn_share')}>
            {percentOf(p.share)}
          </span>
          <span className="rc-end">
            <strong>{formatPlainAmount(p.margin)}</strong>
            <span className="rc-dhs">Dhs</span>
          </span>
        </div>
      ))}
    </div>
  );
}

/**
 * The margin made on sales: four figures, the missing-cost notice, the trend,
 * the months and the best products. Until the lists it reads are all there,
 * or when one of them could not be read, it says so instead of any figure;
 * documents left out of the figures are counted in words.
 */
export function EarningsCard({
  earnings,
  state,
  leftOut,
  noticeOpen,
  onCloseNotice,
}: {
  earnings?: Earnings;
  state: ListState;
  leftOut: number;
  noticeOpen: boolean;
  onCloseNotice: () => void;
}) {
  const { t } = useI18n();
  const head = (
    <div className="rc-head">
      <span className="rc-tile-icon rc-bg-green">
        <TrendingUp size={20} aria-hidden />
      </span>
      <div>
        <h2 className="rc-h2">{t('rep.earn_title')}</h2>
        <p className="rc-muted">{t('rep.earn_sub')}</p>
      </div>
    </div>
  );
  if (state !== 'ready' || !earnings) {
    return (
      <section className="report-card rc-earnings">
        {head}
        <ReadState state={state === 'ready' ? 'loading' : state} />
      </section>
    );
  }
  const e = earnings;
  return (
    <section className="report-card rc-earnings">
      {head}
      {leftOut > 0 && (
        <div className="rc-left-out" role="status">
          <TriangleAlert size={18} aria-hidden />
          <span>{t('rep.earn_left_out', { n: leftOut })}</span>
        </div>
      )}
      <div className="rc-grid4">
        <EarningsKpi label={t('rep.earn_today')} {...e.today} deltaTitle={t('rep.earn_vs_yesterday')} />
        <EarningsKpi label={t('rep.earn_month')} {...e.month} deltaTitle={t('rep.earn_vs_last_month')} />
        <EarningsKpi
          label={t('rep.earn_year')}
          {...e.year}
          deltaTitle={t('rep.earn_vs_year', { year: e.previousYear })}
        />
        <EarningsKpi
          label={t('rep.earn_total')}
          value={e.total.value}
          series={e.total.series}
          total
          deltaTitle={t('rep.earn_all_periods')}
          flatLabel={t('rep.earn_all_periods')}
        />
      </div>
      {e.missingCount > 0 && noticeOpen && (
        <div className="rc-notice" role="status">
          <TriangleAlert size={18} aria-hidden />
          <span>{t('rep.earn_missing_cost', { n: e.missingCount })}</span>
          <Link to="/inventory">{t('rep.earn_fix_prices')}</Link>
          <button type="button" className="rc-notice-close" aria-label={t('common.close')} onClick={onCloseNotice}>
            ×
          </button>
        </div>
      )}
      <div className="rc-panels">
        <MarginChart chart={e.chart} />
        <MonthTable months={e.months} />
      </div>
      {e.hasSales && <TopProducts top={e.top} />}
      <p className="rc-footer">
        <Info size={14} aria-hidden />
        <span>{t('rep.earn_footer')}</span>
      </p>
    </section>
  );
}
