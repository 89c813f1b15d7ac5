import type { ReactNode } from 'react';

// A rounded badge: a text on a light wash of its own colour.

const TONES = {
  danger: 'bg-danger/10 text-danger',
  warn: 'bg-warn/15 text-warn',
  ok: 'bg-ok/10 text-ok',
  info: 'bg-info/10 text-info',
  neutral: 'bg-surface text-slate-600',
} as const;

export type PillTone = keyof typeof TONES;

export function Pill({ tone, children }: { tone: PillTone; children?: ReactNode }) {
  return (
    <span
      data-tone={tone}
      className={`inline-flex items-center rounded-full px-2.5 py-0.5 text-xs font-bold whitespace-nowrap ${TONES[tone]}`}
    >
      {children}
    </span>
  );
}
