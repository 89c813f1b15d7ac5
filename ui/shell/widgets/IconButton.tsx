import type { LucideIcon } from 'lucide-react';
import type { ButtonHTMLAttributes } from 'react';

// A small square button that shows only an icon; its label is its tooltip
// and its accessible name. The tone colours the icon.

const TONES = {
  plain: 'text-slate-500 hover:bg-surface hover:text-ink',
  ok: 'text-ok hover:bg-ok/10',
  warn: 'text-warn hover:bg-warn/15',
  danger: 'text-danger hover:bg-danger/10',
  info: 'text-info hover:bg-info/10',
} as const;

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  icon: LucideIcon;
  label: string;
  tone?: keyof typeof TONES;
  size?: number;
  /** A smaller square, for a table's action cell. */
  small?: boolean;
}

export function IconButton({
  icon: Icon,
  label,
  tone = 'plain',
  size = 16,
  small = false,
  type = 'button',
  ...rest
}: IconButtonProps) {
  return (
    <button
      type={type}
      title={label}
      aria-label={label}
      className={`inline-flex ${small ? 'size-6 rounded-md' : 'size-8 rounded-lg'} shrink-0 items-center justify-center transition-colors disabled:opacity-50 ${TONES[tone]}`}
      {...rest}
    >
      <Icon size={size} aria-hidden />
    </button>
  );
}
