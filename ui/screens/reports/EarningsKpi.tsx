import './texts';
import { ArrowDown, ArrowUp } from 'lucide-react';
import { CountUp } from './CountUp';
import { formatSignedPercent, sparklinePoints } from './reportFormat';

/** A trend line through `series` in an 80 × 26 drawing, with a dot on its last point. */
export function Sparkline({ series }: { series: readonly number[] }) {
  const points = sparklinePoints(series);
  const [x, y] = points.split(' ').at(-1)!.split(',');
  return (
    <svg className="rc-spark" viewBox="0 0 80 26" preserveAspectRatio="none" aria-hidden>
      <polyline points={points} />
      <circle cx={x} cy={y} r={2.6} />
    </svg>
  );
}

/** Green and rising, red and falling, or a grey chip with `flatLabel` ("—" without one) when there is no comparison. */
export function DeltaChip({ delta, title, flatLabel }: { delta?: number; title: string; flatLabel?: string }) {
  if (delta === undefined) {
    return (
      <span className="rc-chip rc-chip-flat" title={title}>
        {flatLabel ?? '—'}
      </span>
    );
  }
  const up = delta >= 0;
  return (
    <span className={`rc-chip ${up ? 'rc-chip-up' : 'rc-chip-down'}`} title={title}>
      {up ? <ArrowUp size={12} aria-hidden /> : <ArrowDown size={12} aria-hidden />}
      {formatSignedPercent(delta)}
    </span>
  );
}

export interface EarningsKpiProps {
  label: string;
  value: number;
  delta?: number;
  series: readonly number[];
  /** Drawn in the total's style: figure in the text colour, grey sparkline. */
  total?: boolean;
  deltaTitle: string;
  flatLabel?: string;
}

/** One earnings figure: its label, the counted-up amount, the comparison chip and the trend. */
export function EarningsKpi({ label, value, delta, series, total, deltaTitle, flatLabel }: EarningsKpiProps) {
  return (
    <div className={`rc-kpi${total ? ' rc-kpi-total' : ''}`}>
      <span className="rc-kpi-label">{label}</span>
      <span className="rc-kpi-figure">
        <CountUp value={value} />
        <span className="rc-dhs">Dhs</span>
      </span>
      <div className="rc-kpi-foot">
        <DeltaChip delta={delta} title={deltaTitle} flatLabel={flatLabel} />
        <Sparkline series={series} />
      </div>
    </div>
  );
}
