import type { ReactNode } from 'react';
import { Card } from '../../shell/widgets/Card';

const TONES = {
  ink: 'text-ink',
  ok: 'text-ok',
  info: 'text-info',
  warn: 'text-warn',
} as const;

/** A figure of the clients' screens: its caption, the value, and an optional line under it. */
export function Tile({
  caption,
  value,
  tone = 'ink',
  note,
  className = '',
}: {
  caption: ReactNode;
  value: ReactNode;
  tone?: keyof typeof TONES;
  note?: ReactNode;
  className?: string;
}) {
  return (
    <Card className={`p-4 ${className}`.trim()}>
      <p className="text-xs font-semibold tracking-wide text-slate-500 uppercase">{caption}</p>
      <p className={`tile-value mt-1 text-xl font-extrabold whitespace-nowrap ${TONES[tone]}`}>{value}</p>
      {note !== undefined && note !== null && note !== false && (
        <p className="tile-note mt-0.5 text-xs font-semibold text-info">{note}</p>
      )}
    </Card>
  );
}
