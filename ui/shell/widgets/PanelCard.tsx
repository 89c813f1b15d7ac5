import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { Card } from './Card';

/** A card with a title line and a close icon at its end: a form or a panel opened over a list. */
export function PanelCard({
  title,
  onClose,
  closeLabel,
  className = '',
  children,
}: {
  title: ReactNode;
  onClose: () => void;
  closeLabel: string;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <Card className={`p-5 ${className}`.trim()}>
      <div className="mb-4 flex items-center justify-between gap-3">
        <h2 className="min-w-0 truncate text-lg font-bold text-ink">{title}</h2>
        <button
          type="button"
          aria-label={closeLabel}
          title={closeLabel}
          onClick={onClose}
          className="inline-flex size-8 shrink-0 items-center justify-center rounded-lg text-slate-400 hover:bg-surface hover:text-ink"
        >
          <X size={18} aria-hidden />
        </button>
      </div>
      {children}
    </Card>
  );
}
