import type { ButtonHTMLAttributes } from 'react';

// The program's buttons: one tone (what the button does) and one shape (where
// it stands). Screens pick these and never write button classes of their own.

const SHAPES = {
  /** In the header bar. */
  compact: 'inline-flex h-9 items-center justify-center gap-1.5 rounded-lg px-3.5 text-sm font-semibold',
  /** In forms and cards. */
  regular: 'inline-flex h-10 items-center justify-center gap-2 rounded-lg px-4 text-sm font-semibold',
  /** The one main action of a screen, across its whole width. */
  wide: 'inline-flex h-12 w-full items-center justify-center gap-2 rounded-xl font-bold shadow-lg',
  /** In a popup, on its frosted glass. */
  dialog: 'rounded-lg px-4 py-2 text-sm font-semibold whitespace-nowrap transition-colors',
} as const;

const TONES = {
  primary: 'bg-primary text-white shadow-primary/25 hover:brightness-95 disabled:opacity-60',
  /** Blue: the counter sale's buttons and links (add to cart, checkout). */
  info: 'bg-info text-white hover:brightness-95 disabled:opacity-60',
  danger: 'bg-danger text-white hover:brightness-95 disabled:opacity-60',
  success: 'bg-ok-solid text-white hover:brightness-95 disabled:opacity-60',
  /** A screen's add button in its header: amber with dark text. */
  amber: 'bg-warn text-ink hover:brightness-95 disabled:opacity-60',
  /** The quiet second button of a form (cancel). */
  plain: 'border border-line bg-white text-slate-700 hover:bg-surface disabled:opacity-60',
} as const;

/** On glass the solid tones let a little of it through and glow in their own colour. */
const DIALOG_TONES = {
  primary: 'bg-primary/90 text-white shadow-[0_4px_14px_rgba(255,107,0,0.35)] hover:bg-primary',
  danger: 'bg-danger/90 text-white shadow-[0_4px_14px_rgba(220,38,38,0.35)] hover:bg-danger',
  success: 'bg-ok-solid/90 text-white shadow-[0_4px_14px_rgba(5,150,105,0.35)] hover:bg-ok-solid',
  cancel: 'border border-white/60 bg-white/50 text-slate-700 hover:bg-white/80',
  alt: 'border border-warn/60 bg-warn/10 text-warn-ink hover:bg-warn/20',
} as const;

export type ButtonShape = keyof typeof SHAPES;
export type ButtonTone = keyof typeof TONES | keyof typeof DIALOG_TONES;

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  tone?: ButtonTone;
  shape?: ButtonShape;
}

/** The classes of a button of this tone and shape. */
export function buttonClass(tone: ButtonTone, shape: ButtonShape): string {
  const tones: Partial<Record<ButtonTone, string>> = shape === 'dialog' ? DIALOG_TONES : TONES;
  const colours = tones[tone];
  if (colours === undefined) throw new Error(`no ${tone} button in the ${shape} shape`);
  return `${SHAPES[shape]} ${colours}`;
}

/** A button, `type="button"` unless told otherwise; `className` adds the caller's placement (margins). */
export function Button({ tone = 'primary', shape = 'regular', type = 'button', className, ...rest }: ButtonProps) {
  const classes = buttonClass(tone, shape);
  return <button type={type} className={className ? `${classes} ${className}` : classes} {...rest} />;
}
