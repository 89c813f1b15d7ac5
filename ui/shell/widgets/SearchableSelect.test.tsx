import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { filterOptions, SearchableSelect, type SearchableSelectProps, type SelectOption } from './SearchableSelect';

const options: SelectOption[] = [
  { value: 1, label: 'Ben Ali Mohamed', sub: 'Casablanca' },
  { value: 2, label: 'Bennani', sub: 'Khalid' },
  { value: '3', label: 'Chraibi' },
  { value: 5, label: 'Dahbi', sub: 'Rabat' },
];

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

function mount(props: Partial<SearchableSelectProps> = {}) {
  const submitted: string[] = [];
  const view = render(
    <I18nProvider>
      <form
        data-testid="form"
        onSubmit={(e) => {
          e.preventDefault();
          submitted.push(String(new FormData(e.currentTarget).get('client')));
        }}
      >
        <SearchableSelect name="client" options={options} emptyLabel="Choisir…" searchLabel="Client" {...props} />
      </form>
    </I18nProvider>,
  );
  const toggle = () => view.container.querySelector<HTMLButtonElement>('button[aria-haspopup]')!;
  const filterBox = () => screen.queryByRole('textbox') as HTMLInputElement | null;
  const rows = () => screen.queryAllByRole('option').map((r) => r.firstChild!.textContent);
  const submit = () => {
    fireEvent.submit(screen.getByTestId('form'));
    return submitted.at(-1);
  };
  return { ...view, toggle, filterBox, rows, submit };
}

describe('filterOptions', () => {
  it.each([
    ['', ['Ben Ali Mohamed', 'Bennani', 'Chraibi', 'Dahbi']],
    ['   ', ['Ben Ali Mohamed', 'Bennani', 'Chraibi', 'Dahbi']],
    ['  ALI ', ['Ben Ali Mohamed', 'Bennani']], // Ben Ali by label, Khalid by second text
    ['rabat', ['Dahbi']],
    ['zzz', []],
  ])('%j keeps %j in their order', (filter, labels) => {
    expect(filterOptions(options, filter).map((o) => o.label)).toEqual(labels);
  });
});

describe('SearchableSelect', () => {
  it('an untouched uncontrolled widget submits defaultId and shows its label', () => {
    const s = mount({ defaultId: 2 });
    expect(s.toggle().textContent).toBe('Bennani');
    expect(s.submit()).toBe('2');
  });

  it('the number 3 matches the option whose value is the text "3"; no match shows the empty label but keeps the value', () => {
    expect(mount({ defaultId: 3 }).toggle().textContent).toBe('Chraibi');
    cleanup();
    const s = mount({ defaultId: 99 });
    expect(s.toggle().textContent).toBe('Choisir…');
    expect(s.submit()).toBe('99');
  });

  it('opens on its button with the filter focused, filters, and shows "Aucun résultat" when nothing matches', () => {
    const s = mount();
    expect(s.filterBox()).toBeNull();
    fireEvent.click(s.toggle());
    expect(document.activeElement).toBe(s.filterBox());
    expect(screen.getByText('Client')).toBeTruthy();
    expect(s.rows()).toEqual(['Ben Ali Mohamed', 'Bennani', 'Chraibi', 'Dahbi']);
    fireEvent.change(s.filterBox()!, { target: { value: ' ALI ' } });
    expect(s.rows()).toEqual(['Ben Ali Mohamed', 'Bennani']);
    fireEvent.change(s.filterBox()!, { target: { value: 'nobody' } });
    expect(s.rows()).toEqual([]);
    expect(screen.getByText('Aucun résultat')).toBeTruthy();
  });

  it('keyboard: Enter in the filter box does not send the form; a row chosen with the keyboard is kept and reported', () => {
    const onChange = vi.fn();
    const s = mount({ onChange, defaultId: 1 });
    fireEvent.click(s.toggle());
    fireEvent.change(s.filterBox()!, { target: { value: 'rab' } });
    const notPrevented = fireEvent.keyDown(s.filterBox()!, { key: 'Enter' });
    expect(notPrevented).toBe(false);

    // Rows are buttons: Tab reaches them and Enter or Space presses them.
    const row = screen.getByRole('option', { name: /Dahbi/ });
    expect(row.tagName).toBe('BUTTON');
    expect(row.getAttribute('type')).toBe('button');
    row.focus();
    fireEvent.click(row);
    expect(onChange).toHaveBeenCalledWith(5);
    expect(s.filterBox()).toBeNull();
    expect(s.toggle().textContent).toBe('Dahbi');
    expect(s.submit()).toBe('5');

    // The filter text is kept for the next opening; the chosen row is marked.
    fireEvent.click(s.toggle());
    expect(s.filterBox()!.value).toBe('rab');
    expect(screen.getByRole('option', { name: /Dahbi/ }).getAttribute('aria-selected')).toBe('true');
    fireEvent.click(s.toggle());
    expect(s.filterBox()).toBeNull();
  });

  it('a controlled widget shows its value whatever is clicked until the owner changes it', () => {
    const onChange = vi.fn();
    const s = mount({ value: 1, onChange });
    fireEvent.click(s.toggle());
    fireEvent.click(screen.getByRole('option', { name: /Bennani/ }));
    expect(onChange).toHaveBeenCalledWith(2);
    expect(s.toggle().textContent).toBe('Ben Ali Mohamed');
    expect(s.submit()).toBe('1');
    act(() => {
      s.rerender(
        <I18nProvider>
          <form data-testid="form">
            <SearchableSelect name="client" options={options} value={2} onChange={onChange} />
          </form>
        </I18nProvider>,
      );
    });
    expect(s.toggle().textContent).toBe('Bennani');
  });
});
