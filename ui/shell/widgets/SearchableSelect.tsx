import { ChevronDown } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { useI18n } from '../../i18n/I18nProvider';

export interface SelectOption {
  /** The id of the row the option stands for. */
  value: number | string;
  label: string;
  /** A second text, shown small at the end of the row and searched too. */
  sub?: string;
}

export interface SearchableSelectProps {
  /** Name of the hidden form field that carries the choice. */
  name?: string;
  options: readonly SelectOption[];
  /** Given: the widget is controlled and shows this value. */
  value?: number | string | null;
  /** The starting choice of an uncontrolled widget. */
  defaultId?: number | string | null;
  onChange?: (value: number | string) => void;
  emptyLabel?: string;
  searchLabel?: string;
}

/** The options whose label or second text holds the filter, trimmed, in any letter case; all when it is empty. */
export function filterOptions<T extends SelectOption>(options: readonly T[], filter: string): T[] {
  const q = filter.trim().toLowerCase();
  if (q === '') return [...options];
  return options.filter((o) => o.label.toLowerCase().includes(q) || (o.sub ?? '').toLowerCase().includes(q));
}

const asText = (v: number | string | null | undefined) => (v === null || v === undefined ? '' : String(v));

/** A drop-down with a filter box. The list closes only through its button or a choice. */
export function SearchableSelect({
  name,
  options,
  value,
  defaultId,
  onChange,
  emptyLabel = '',
  searchLabel,
}: SearchableSelectProps) {
  const { t } = useI18n();
  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState('');
  const [own, setOwn] = useState<number | string | null>(null);

  const effective = value !== undefined ? value : own !== null ? own : defaultId;
  const effectiveText = asText(effective);
  const selected = options.find((o) => String(o.value) === effectiveText);
  const shown = filterOptions(options, filter);

  const choose = (option: SelectOption) => {
    if (value === undefined) setOwn(option.value);
    onChange?.(option.value);
    setOpen(false);
  };

  // Enter in the filter box must not send the enclosing form.
  const onFilterKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') e.preventDefault();
  };

  return (
    <div className="relative w-full">
      <input type="hidden" name={name} value={effectiveText} />
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center justify-between gap-2 rounded-lg border border-line bg-white px-3 py-2 text-start text-sm focus:border-info"
      >
        {selected ? (
          <span className="truncate font-medium text-ink" dir="auto" title={selected.label}>
            {selected.label}
          </span>
        ) : (
          <span className="truncate text-slate-400">{emptyLabel}</span>
        )}
        <ChevronDown size={16} className="shrink-0 text-slate-400" aria-hidden />
      </button>
      {open && (
        <div className="absolute inset-x-0 top-full z-30 mt-1 rounded-lg border border-line bg-white p-2 shadow-lg">
          {searchLabel && (
            <div className="mb-1 px-1 text-[11px] font-semibold tracking-wide text-slate-500 uppercase">
              {searchLabel}
            </div>
          )}
          <input
            type="text"
            dir="auto"
            autoFocus
            data-no-cap
            aria-label={searchLabel || t('common.search')}
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            onKeyDown={onFilterKey}
            className="w-full rounded-md border border-line px-2.5 py-1.5 text-sm focus:border-info"
          />
          <ul role="listbox" className="mt-1 max-h-52 overflow-y-auto">
            {shown.length === 0 ? (
              <li className="px-2.5 py-2 text-sm text-slate-400">{t('sel.no_results')}</li>
            ) : (
              shown.map((option) => {
                const isSelected = selected !== undefined && String(option.value) === effectiveText;
                return (
                  <li key={String(option.value)}>
                    <button
                      type="button"
                      role="option"
                      aria-selected={isSelected}
                      onClick={() => choose(option)}
                      className={`flex w-full items-center justify-between gap-2 rounded-md px-2.5 py-2 text-start text-sm text-ink hover:bg-surface focus:bg-surface ${isSelected ? 'bg-surface font-semibold' : ''}`}
                    >
                      {/* A long label or second text is cut at the end of its own writing
                          direction, its whole text in its tooltip; the second text takes
                          at most half the row. */}
                      <span className="min-w-0 truncate" dir="auto" title={option.label}>
                        {option.label}
                      </span>
                      {option.sub && (
                        <span
                          className="max-w-[50%] shrink-0 truncate text-xs text-slate-400"
                          dir="auto"
                          title={option.sub}
                        >
                          {option.sub}
                        </span>
                      )}
                    </button>
                  </li>
                );
              })
            )}
          </ul>
        </div>
      )}
    </div>
  );
}
