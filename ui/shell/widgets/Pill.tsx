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

/** `wrap` lets a pill of several words take two lines where its column is narrow. */
export function Pill({ tone, wrap = false, children }: { tone: PillTone; wrap?: boolean; children?: ReactNode }) {
  const shape = wrap ? 'rounded-xl' : 'rounded-full whitespace-nowrap';
  return (
    <span
      data-tone={tone}
      className={`inline-flex items-center px-2.5 py-0.5 text-xs font-bold ${shape} ${TONES[tone]}`}
    >
      {children}
    </span>
  );
}
