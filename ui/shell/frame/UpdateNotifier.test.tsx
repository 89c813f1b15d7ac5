import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { installFakeUpdater } from '../../testing/fakeUpdater';
import { PopupProvider } from './popups';
import { UpdateNotifier } from './UpdateNotifier';

let uninstall = () => {};
let checks = 0;

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.useFakeTimers();
  checks = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  uninstall();
  localStorage.clear();
});

const toasts = () => [...document.querySelectorAll<HTMLElement>('[data-toast-id]')].map((t) => t.textContent);

function publish(answer: unknown) {
  uninstall = installFakeUpdater({
    check: async () => {
      checks += 1;
      if (answer instanceof Error) throw answer;
      return answer;
    },
  }).uninstall;
}

function mount() {
  return render(
    <I18nProvider>
      <PopupProvider>
        <UpdateNotifier />
      </PopupProvider>
    </I18nProvider>,
  );
}

describe('UpdateNotifier', () => {
  it('checks once, 5 s after start, and announces a newer version in French for 8 s', async () => {
    localStorage.setItem('__ormatis_lang', 'ar');
    publish({ version: '1.0.17', body: '', date: null });
    const view = mount();
    await act(async () => vi.advanceTimersByTime(4999));
    expect(checks).toBe(0);
    await act(async () => vi.advanceTimersByTime(1));
    expect(checks).toBe(1);
    expect(toasts()).toEqual(["Nouvelle version 1.0.17 disponible. Ouvrez « À propos » pour l'installer."]);
    await act(async () => vi.advanceTimersByTime(7999));
    expect(toasts()).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(toasts()).toHaveLength(0);
    // Re-rendering the same instance starts nothing new.
    view.rerender(
      <I18nProvider>
        <PopupProvider>
          <UpdateNotifier />
        </PopupProvider>
      </I18nProvider>,
    );
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(checks).toBe(1);
  });

  it.each([
    ['nothing newer', null],
    ['a failed check', new Error('offline')],
  ])('stays silent for %s', async (_what, answer) => {
    publish(answer);
    mount();
    await act(async () => vi.advanceTimersByTime(5000));
    expect(checks).toBe(1);
    expect(toasts()).toEqual([]);
  });

  it('stays silent outside the desktop, and an unmount before 5 s cancels the check', async () => {
    mount();
    await act(async () => vi.advanceTimersByTime(5000));
    expect(toasts()).toEqual([]);
    cleanup();
    publish({ version: '1.0.17' });
    const view = mount();
    await act(async () => vi.advanceTimersByTime(3000));
    view.unmount();
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(checks).toBe(0);
  });
});
