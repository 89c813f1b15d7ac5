import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { CartContext } from '../../screens/cart/cart';
import { LoggedInRoutes } from './LoggedIn';
import { currentYear, getAppVersion } from './appVersion';
import { PopupProvider } from './popups';

const w = window as unknown as Record<string, unknown>;

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(() => {
  cleanup();
  // A screen whose code was still loading when its test ended finishes later;
  // React must not report that against a test that is over (on a busy machine
  // the report can even come after the test file's workers have closed).
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
  localStorage.clear();
  delete w.__SHELL__;
  delete w.__SHELL_IPC__;
});

/** A cart that holds `count` units for the badge and does nothing else. */
const noCart = { lines: [], add() {}, remove() {}, setQty() {}, clear() {}, total: 0 };

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

async function mount(path: string, { count = 0, onLogout = () => {} }: { count?: number; onLogout?: () => void } = {}) {
  const view = render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter initialEntries={[path]}>
          <CartContext.Provider value={{ ...noCart, count }}>
            <LoggedInRoutes onLogout={onLogout} />
            <Where />
          </CartContext.Provider>
        </MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
  await act(async () => {}); // the version line's answer
  return view;
}

const current = () => [...document.querySelectorAll('aside a[aria-current="page"]')].map((a) => a.textContent);
const cartLink = () => document.querySelector('aside a[href="/cart"]')!;

describe('Layout', () => {
  it('lights the entry of the current path only, and follows the links', async () => {
    await mount('/Clients/12');
    expect(current()).toEqual(['Clients']);
    fireEvent.click(screen.getByRole('link', { name: /Nouveau bon de livraison/ }));
    expect(screen.getByTestId('where').textContent).toBe('/bons-livraison/new');
    expect(current()).toEqual(['Nouveau bon de livraison']);
    fireEvent.click(screen.getByRole('link', { name: 'Tableau de bord' }));
    expect(current()).toEqual(['Tableau de bord']);
  });

  it('shows the groups, the header links and the rights line', async () => {
    await mount('/');
    const aside = document.querySelector('aside')!;
    expect(aside.textContent).toContain('Tavrune Manager');
    expect(aside.textContent).toContain('Gestion de tavrune & facturation');
    expect(aside.textContent).toContain(`© ${currentYear()} Tavrune Manager. Tous droits réservés.`);
    const header = document.querySelector('header')!;
    expect([...header.querySelectorAll('a')].map((a) => [a.getAttribute('href'), a.textContent])).toEqual([
      ['/settings', 'Paramètres'],
      ['/help', 'Aide'],
      ['/about', 'À propos'],
    ]);
    expect((header.querySelector('select.lang-select') as HTMLSelectElement).value).toBe('fr');
    expect(document.querySelector('[data-version]')!.textContent).toBe('v1.0.0');
  });

  it.each([
    [0, null],
    [3, '3'],
  ])('with %i units in the cart the badge shows %j', async (count, badge) => {
    await mount('/', { count });
    expect(cartLink().querySelector('[data-badge]')?.textContent ?? null).toBe(badge);
  });

  it('logout asks first: Cancel or Escape keeps the session, the confirm button ends it', async () => {
    const onLogout = vi.fn();
    await mount('/', { onLogout });
    const logout = () => fireEvent.click(screen.getByRole('button', { name: 'Déconnexion' }));

    logout();
    const dialog = screen.getByRole('dialog');
    expect(dialog.getAttribute('aria-label')).toBe('Déconnexion');
    expect(dialog.textContent).toContain('Déconnexion ?');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Annuler' })));
    logout();
    await act(async () => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(onLogout).not.toHaveBeenCalled();

    logout();
    const confirm = screen.getAllByRole('button', { name: 'Déconnexion' }).find((b) => b.closest('[role="dialog"]'))!;
    expect(confirm.getAttribute('data-tone')).toBe('primary');
    await act(async () => fireEvent.click(confirm));
    expect(onLogout).toHaveBeenCalledTimes(1);
  });

  it('speaks Arabic when Arabic is chosen', async () => {
    localStorage.setItem('__ormatis_lang', 'ar');
    await mount('/');
    expect(current()).toEqual(['لوحة القيادة']);
    expect(document.documentElement.dir).toBe('rtl');
  });
});

describe('getAppVersion', () => {
  const desktopAnswering = (getVersion: () => Promise<string>) => {
    w.__SHELL_IPC__ = { window: 'main', post: () => undefined };
    w.__SHELL__ = { app: { getVersion } };
  };

  it.each([
    ['the host version', () => Promise.resolve('2.4.1'), '2.4.1'],
    ['an empty answer', () => Promise.resolve(''), '1.0.0'],
    ['a failure', () => Promise.reject('no app facility'), '1.0.0'],
  ])('gives %s', async (_name, getVersion, expected) => {
    desktopAnswering(getVersion);
    expect(await getAppVersion()).toBe(expected);
  });

  it('outside the desktop gives 1.0.0 without asking anything', async () => {
    expect(await getAppVersion()).toBe('1.0.0');
  });
});
