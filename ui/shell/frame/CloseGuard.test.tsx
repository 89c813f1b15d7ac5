import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { CloseGuard } from './CloseGuard';
import { PopupProvider } from './popups';

const w = window as unknown as Record<string, unknown>;

interface FakeWindow {
  request(): void;
  destroy: ReturnType<typeof vi.fn>;
  unlisten: ReturnType<typeof vi.fn>;
  listening(): boolean;
}

function installWindow(onCloseRequested?: () => Promise<() => void>): FakeWindow {
  let handler: (() => void) | null = null;
  const destroy = vi.fn(async () => {});
  const unlisten = vi.fn(() => {
    handler = null;
  });
  w.__SHELL_IPC__ = { window: 'main', post: () => undefined };
  w.__SHELL__ = {
    window: {
      label: 'main',
      destroy,
      onCloseRequested:
        onCloseRequested ??
        (async (h: () => void) => {
          handler = h;
          return unlisten;
        }),
    },
  };
  return {
    request: () => act(() => handler?.()),
    destroy,
    unlisten,
    listening: () => handler !== null,
  };
}

function mount() {
  return render(
    <I18nProvider>
      <PopupProvider>
        <CloseGuard />
      </PopupProvider>
    </I18nProvider>,
  );
}

const settle = () => act(async () => {});

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(() => {
  cleanup();
  delete w.__SHELL__;
  delete w.__SHELL_IPC__;
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('CloseGuard', () => {
  it('asks on each close request and destroys the window only on "Quitter"', async () => {
    const win = installWindow();
    mount();
    await settle();
    expect(win.listening()).toBe(true);

    win.request();
    const dialog = screen.getByRole('dialog');
    expect(dialog.getAttribute('aria-label')).toBe('Quitter Tavrune Manager');
    expect(dialog.textContent).toContain(
      'Voulez-vous vraiment quitter l’application ?\n\nToutes vos données sont déjà enregistrées et seront conservées.',
    );
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Annuler' })));
    win.request();
    await act(async () => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(win.destroy).not.toHaveBeenCalled();

    // A second request while the question is open replaces it; only the new answer counts.
    win.request();
    win.request();
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    await settle();
    expect(win.destroy).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Quitter' })));
    expect(win.destroy).toHaveBeenCalledTimes(1);
  });

  it('stops listening when unmounted, also when the subscription lands after the unmount', async () => {
    const win = installWindow();
    const view = mount();
    await settle();
    view.unmount();
    expect(win.unlisten).toHaveBeenCalledTimes(1);

    let land!: () => void;
    const late = vi.fn();
    installWindow(() => new Promise((resolve) => (land = () => resolve(late))));
    const again = mount();
    again.unmount();
    await act(async () => land());
    expect(late).toHaveBeenCalledTimes(1);
  });

  it('logs a failed subscription and gives up; outside the desktop it does nothing', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    installWindow(() => Promise.reject('window facility missing'));
    mount();
    await settle();
    expect(error).toHaveBeenCalledWith('[close-guard] failed to install', 'window facility missing');
    cleanup();

    delete w.__SHELL__;
    delete w.__SHELL_IPC__;
    mount();
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
