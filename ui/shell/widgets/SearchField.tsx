import { Search, X } from 'lucide-react';
import { useRef, type InputHTMLAttributes } from 'react';

export interface SearchFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'> {
  value: string;
  onChange: (value: string) => void;
  /** The accessible name of the field (it shows no caption). */
  label: string;
  /** When given, a clear button stands at the field's end while it holds text; this is its accessible name. */
  clearLabel?: string;
  /** When given, shown small and upper-case above the field. */
  caption?: string;
}

/** A text field with a magnifier at its start and, optionally, a button that empties it. */
export function SearchField({ caption, className, ...props }: SearchFieldProps) {
  if (caption === undefined) return <SearchInput className={className} {...props} />;
  return (
    <div className={className}>
      <div className="mb-1.5 text-[11px] font-semibold tracking-wide text-slate-500 uppercase" aria-hidden>
        {caption}
      </div>
      <SearchInput {...props} />
    </div>
  );
}

function SearchInput({ value, onChange, label, clearLabel, className, ...input }: Omit<SearchFieldProps, 'caption'>) {
  const field = useRef<HTMLInputElement>(null);
  const clearable = clearLabel !== undefined && value !== '';
  return (
    <div className={className ? `relative ${className}` : 'relative'}>
      <Search
        size={18}
        className="pointer-events-none absolute start-3.5 top-1/2 -translate-y-1/2 text-slate-400"
        aria-hidden
      />
      <input
        dir="auto"
        {...input}
        ref={field}
        type="text"
        aria-label={label}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className={`h-11 w-full rounded-xl border border-line bg-white ps-10 text-sm text-ink placeholder:text-slate-400 focus:border-primary ${
          clearable ? 'pe-10' : 'pe-3'
        }`}
      />
      {clearable && (
        <button
          type="button"
          aria-label={clearLabel}
          title={clearLabel}
          onClick={() => {
            onChange('');
            field.current?.focus();
          }}
          className="absolute end-2 top-1/2 inline-flex size-7 -translate-y-1/2 items-center justify-center rounded-md text-slate-400 hover:bg-surface hover:text-ink"
        >
          <X size={16} aria-hidden />
        </button>
      )}
    </div>
  );
}
