import type { LucideIcon } from 'lucide-react';
import { useId, type InputHTMLAttributes, type ReactNode } from 'react';

// A labelled text field: its caption, the input, and an error line under it.
// Two sizes: `regular` for forms and cards, `large` for the login screen.

const CAPTION = 'mb-1.5 block text-sm font-semibold text-slate-700';
const INPUT =
  'w-full border border-line bg-white text-ink placeholder:text-slate-400 focus:border-primary disabled:bg-surface';
const SIZES = {
  regular: 'h-10 rounded-lg px-3 text-sm',
  large: 'h-12 rounded-xl text-[15px]',
} as const;

export interface FieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'size'> {
  label: ReactNode;
  size?: keyof typeof SIZES;
  /** Drawn inside the field at its start. */
  icon?: LucideIcon;
  /** A control inside the field at its end, such as the password's show button. */
  trailing?: ReactNode;
  /** Shown under the field, in red; the field is then marked invalid. */
  error?: string | null;
  /** Classes of the whole field (its margins). */
  fieldClassName?: string;
}

/** A caption over a control that is not a plain input (a drop-down with its own button). */
export function FieldFrame({
  label,
  children,
  className,
}: {
  label: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <div className={className}>
      <span className={CAPTION}>{label}</span>
      {children}
    </div>
  );
}

export function Field({ label, size = 'regular', icon: Icon, trailing, error, fieldClassName, ...input }: FieldProps) {
  const id = useId();
  const captionId = `${id}-caption`;
  const errorId = `${id}-error`;
  const padding = size === 'large' ? `${Icon ? 'ps-10' : 'ps-3'} ${trailing ? 'pe-11' : 'pe-3'}` : '';
  const control = (
    <input
      // The value in its own direction, whatever the language (see the base style).
      dir="auto"
      {...input}
      // Named by its caption alone, not by the error line inside the label.
      aria-labelledby={captionId}
      aria-invalid={error ? true : undefined}
      aria-describedby={error ? errorId : undefined}
      className={`${SIZES[size]} ${padding} ${INPUT}`.replace(/ +/g, ' ')}
    />
  );
  return (
    <label className={fieldClassName ? `block ${fieldClassName}` : 'block'}>
      <span id={captionId} className={CAPTION}>
        {label}
      </span>
      {Icon || trailing ? (
        <span className="relative block">
          {Icon && (
            <Icon
              size={18}
              className="pointer-events-none absolute start-3.5 top-1/2 -translate-y-1/2 text-slate-400"
              aria-hidden
            />
          )}
          {control}
          {trailing}
        </span>
      ) : (
        control
      )}
      {error && (
        <span id={errorId} className="field-error mt-1 block text-xs font-medium text-danger">
          {error}
        </span>
      )}
    </label>
  );
}
