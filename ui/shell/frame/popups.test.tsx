import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_TOAST_MS, PopupProvider, usePopups, type Popups } from './popups';

let popups: Popups;

function Grab() {
  popups = usePopups();
  return null;
}

function mount() {
  return render(
    <PopupProvider>
      <Grab />
    </PopupProvider>,
  );
}

const dialog = () => screen.queryByRole('dialog');
const button = (name: string) => screen.getByRole('button', { name });
const pressKey = (key: string) => act(() => void fireEvent.keyDown(window, { key }));

/** Calls a popup operation inside act and hands back its promise with a spy on its answer. */
function ask<T>(call: () => Promise<T>) {
  let promise!: Promise<T>;
  act(() => {
    promise = call();
  });
  const answer = vi.fn();
  promise.then(answer);
  return { promise, answer };
}

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('dialogs', () => {
  it('a newer dialog replaces the open one, whose caller gets its cancel value; only the newer answer counts', async () => {
    mount();
    const cases = [
      { first: () => popups.confirm({ title: 'A' }), cancelled: false },
      { first: () => popups.choice({ title: 'A', confirmLabel: 'Go' }), cancelled: null },
      { first: () => popups.prompt({ title: 'A', initialValue: 'typed' }), cancelled: null },
      { first: () => popups.alert({ title: 'A' }), cancelled: undefined },
    ];
    for (const { first, cancelled } of cases) {
      const one = ask<unknown>(first);
      const two = ask(() => popups.confirm({ title: 'B', message: 'second' }));
      expect(await one.promise).toBe(cancelled);
      expect(screen.getAllByRole('dialog')).toHaveLength(1);
      expect(dialog()).toHaveProperty('textContent', expect.stringContaining('second'));
      await act(async () => fireEvent.click(button('Confirmer')));
      expect(await two.promise).toBe(true);
      expect(dialog()).toBeNull();
    }
  });

  it('Escape cancels the open dialog (a prompt gives null even with text typed) and does nothing otherwise', async () => {
    mount();
    pressKey('Escape'); // nothing open: nothing happens
    const p = ask(() => popups.prompt({ title: 'Name', initialValue: 'x' }));
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'Bouchra' } });
    pressKey('Escape');
    expect(await p.promise).toBeNull();
    expect(dialog()).toBeNull();

    const c = ask(() => popups.confirm({ title: 'Sure?' }));
    pressKey('Enter');
    expect(dialog()).not.toBeNull(); // only Escape cancels from the keyboard
    pressKey('Escape');
    expect(await c.promise).toBe(false);
  });

  it('a prompt submitted empty answers the empty text; Enter in the field submits', async () => {
    mount();
    const p = ask(() => popups.prompt({ title: 'Note', placeholder: 'ici' }));
    const field = screen.getByPlaceholderText('ici');
    expect(document.activeElement).toBe(field);
    expect(button('Enregistrer')).toBeTruthy();
    await act(async () => fireEvent.submit(field.closest('form')!));
    expect(await p.promise).toBe('');

    const q = ask(() => popups.prompt({ title: 'Note', initialValue: 'début', submitLabel: 'OK!' }));
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('début');
    await act(async () => fireEvent.click(button('OK!')));
    expect(await q.promise).toBe('début');
  });

  it('close button, Cancel button and the backdrop: the first two cancel, the backdrop does nothing', async () => {
    mount();
    const a = ask(() => popups.choice({ title: 'T', confirmLabel: 'Go', altLabel: 'Other' }));
    fireEvent.click(dialog()!.parentElement!);
    expect(dialog()).not.toBeNull();
    await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'Fermer' })[0]));
    expect(await a.promise).toBeNull();

    const b = ask(() => popups.choice({ title: 'T', confirmLabel: 'Go', altLabel: 'Other' }));
    await act(async () => fireEvent.click(button('Other')));
    expect(await b.promise).toBe('alt');

    const c = ask(() => popups.confirm({ title: 'T', cancelLabel: 'Non' }));
    await act(async () => fireEvent.click(button('Non')));
    expect(await c.promise).toBe(false);
  });

  it.each([
    ['danger confirm', () => popups.confirm({ title: 't', danger: true }), ['Annuler', 'Supprimer'], 'danger', true],
    ['plain confirm', () => popups.confirm({ title: 't' }), ['Annuler', 'Confirmer'], 'primary', false],
    [
      'choice without alt',
      () => popups.choice({ title: 't', confirmLabel: 'Go' }),
      ['Annuler', 'Go'],
      'primary',
      false,
    ],
    [
      'danger choice',
      () => popups.choice({ title: 't', confirmLabel: 'Go', altLabel: 'Alt', danger: true }),
      ['Annuler', 'Alt', 'Go'],
      'danger',
      true,
    ],
  ])('%s: footer buttons, affirmative colour, warning icon', (_name, open, labels, tone, warning) => {
    mount();
    ask<unknown>(open);
    const footer = screen.getAllByRole('button').filter((b) => b.getAttribute('aria-label') !== 'Fermer');
    expect(footer.map((b) => b.textContent)).toEqual(labels);
    const affirmative = footer[footer.length - 1];
    expect(affirmative.getAttribute('data-tone')).toBe(tone);
    expect(document.activeElement).toBe(affirmative);
    expect(dialog()!.querySelector('[data-icon="warning"]') !== null).toBe(warning);
  });

  it('an alert resolves with no value; its tone picks the icon and the button colour', async () => {
    mount();
    const err = ask(() => popups.alert({ title: 'Oups', message: 'ligne 1\nligne 2', tone: 'error' }));
    expect(dialog()!.querySelector('[data-icon="warning"]')).not.toBeNull();
    expect(button('OK').className).toContain('bg-danger');
    expect(screen.getByText(/ligne 1/).className).toContain('whitespace-pre-line');
    expect(screen.getByText(/ligne 1/).textContent).toBe('ligne 1\nligne 2');
    await act(async () => fireEvent.click(button('OK')));
    expect(err.answer).toHaveBeenCalledWith(undefined);

    ask(() => popups.alert({ title: 'Info' }));
    expect(dialog()!.querySelector('[data-icon="info"]')).not.toBeNull();
    expect(button('OK').className).toContain('bg-primary');
  });

  it('the operations keep their identity across renders', () => {
    const { rerender } = mount();
    const first = popups;
    ask(() => popups.confirm({ title: 'x' }));
    rerender(
      <PopupProvider>
        <Grab />
      </PopupProvider>,
    );
    expect(popups.confirm).toBe(first.confirm);
    expect(popups.toast).toBe(first.toast);
  });

  it('usePopups outside the provider throws its French message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Grab />)).toThrow('usePopups doit être utilisé dans un PopupProvider');
  });
});

describe('messages', () => {
  // A date and an amount as format.ts gives them, a name isolated by its first strong letter.
  const date = '\u20662026-12-11\u2069';
  const amount = '\u20661\u202f234\u202f567,89 Dhs\u2069';
  const name = '\u2068Atlas Distribution Maroc SARL — Grossiste\u2069';
  const message = `Le chèque ${name} de ${amount} est échu (échéance : ${date}).`;

  it.each([
    ['a toast', () => popups.toast({ kind: 'error', message }), () => screen.getByRole('status')],
    ['a confirmation', () => void popups.confirm({ title: 'T', message }), () => dialog()!],
    ['a choice', () => void popups.choice({ title: 'T', message, confirmLabel: 'Go' }), () => dialog()!],
    ['a prompt', () => void popups.prompt({ title: 'T', message }), () => dialog()!],
    ['a message box', () => void popups.alert({ title: 'T', message }), () => dialog()!],
  ])('%s shows its text as given, each formatted value on one line and the name free to wrap', (_, open, box) => {
    mount();
    act(open);
    const shown = box().querySelector('p')!;
    expect(shown.textContent).toBe(message);
    expect([...shown.querySelectorAll('span.whitespace-nowrap')].map((s) => s.textContent)).toEqual([amount, date]);
  });
});

describe('toasts', () => {
  const toasts = () => [...document.querySelectorAll<HTMLElement>('[data-toast-id]')];

  it('get consecutive ids, show oldest first and leave after their own duration', () => {
    vi.useFakeTimers();
    mount();
    act(() => {
      popups.toast({ kind: 'success', message: 'one' });
      popups.toast({ kind: 'info', message: 'two', duration: 8000 });
      popups.toast({ kind: 'error', message: 'zero', duration: 0 });
    });
    const ids = toasts().map((t) => Number(t.dataset.toastId));
    expect(ids[1]).toBe(ids[0] + 1);
    expect(toasts().map((t) => t.textContent)).toEqual(['one', 'two', 'zero']);
    expect(toasts()[0].querySelector<HTMLElement>('[data-countdown]')!.style.animation).toContain(
      `${DEFAULT_TOAST_MS}ms`,
    );

    act(() => vi.advanceTimersByTime(0));
    expect(toasts().map((t) => t.textContent)).toEqual(['one', 'two']);
    act(() => vi.advanceTimersByTime(DEFAULT_TOAST_MS - 1));
    expect(toasts()).toHaveLength(2);
    act(() => vi.advanceTimersByTime(1));
    expect(toasts().map((t) => t.textContent)).toEqual(['two']);
    act(() => vi.advanceTimersByTime(8000 - DEFAULT_TOAST_MS - 1));
    expect(toasts()).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    expect(toasts()).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a click removes only that toast and cancels its timer; the close button counts once', () => {
    vi.useFakeTimers();
    mount();
    act(() => {
      popups.toast({ kind: 'success', message: 'first' });
      popups.toast({ kind: 'success', message: 'second' });
      popups.toast({ kind: 'success', message: 'third' });
    });
    act(() => void fireEvent.click(toasts()[0]));
    expect(toasts().map((t) => t.textContent)).toEqual(['second', 'third']);
    expect(vi.getTimerCount()).toBe(2);
    act(() => void fireEvent.click(toasts()[1].querySelector('button[aria-label="Fermer"]')!));
    expect(toasts().map((t) => t.textContent)).toEqual(['second']);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('keep coming and going while a dialog is open', async () => {
    vi.useFakeTimers();
    mount();
    const c = ask(() => popups.confirm({ title: 'x' }));
    act(() => popups.toast({ kind: 'info', message: 'hello', duration: 10 }));
    expect(toasts()).toHaveLength(1);
    act(() => vi.advanceTimersByTime(10));
    expect(toasts()).toHaveLength(0);
    expect(dialog()).not.toBeNull();
    pressKey('Escape');
    expect(await c.promise).toBe(false);
  });
});
