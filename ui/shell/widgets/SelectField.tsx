import type { ReactNode, SelectHTMLAttributes } from 'react';

// A drop-down choice among fixed options: with its caption above it in forms,
// or alone with an accessible name in a filter bar.

export interface ChoiceOption {
  value: string;
  label: string;
}

export interface SelectFieldProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, 'value' | 'onChange'> {
  value: string;
  onChange: (value: string) => void;
  options: readonly ChoiceOption[];
  /** The caption shown above the field; without it, `aria-label` names the field. */
  label?: ReactNode;
  /** A first entry that cannot be chosen, shown while nothing is (value ""); with `required`, a choice must be made. */
  placeholder?: string;
}

export function SelectField({ value, onChange, options, label, placeholder, className, ...select }: SelectFieldProps) {
  const control = (
    <select
      {...select}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className="h-10 w-full rounded-lg border border-line bg-white px-3 text-sm text-ink focus:border-primary disabled:bg-surface"
    >
      {placeholder !== undefined && (
        <option value="" disabled>
          {placeholder}
        </option>
      )}
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
  if (label === undefined) return <div className={className}>{control}</div>;
  return (
    <label className={className ? `block ${className}` : 'block'}>
      <span className="mb-1.5 block text-sm font-semibold text-slate-700">{label}</span>
      {control}
    </label>
  );
}
