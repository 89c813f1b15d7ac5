import { act, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetDatabaseHandle } from '../../data/store/database';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { migratedDatabase } from '../../testing/migrations';
import { ensureBuiltinCounterparties } from '../../data/ops/counterparties';
import { boot } from './boot';

vi.mock('../../data/ops/counterparties', () => ({ ensureBuiltinCounterparties: vi.fn(async () => {}) }));

let shell: FakeShell | undefined;
let container: HTMLElement;

beforeEach(() => {
  forgetDatabaseHandle();
  container = document.createElement('div');
  document.body.append(container);
  vi.spyOn(console, 'log').mockImplementation(() => {});
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  shell?.uninstall();
  shell = undefined;
  container.remove();
  localStorage.clear();
  document.title = '';
  vi.restoreAllMocks();
  vi.mocked(ensureBuiltinCounterparties).mockClear();
});

describe('boot', () => {
  it('in the desktop renders only after the database is ready, on the login screen in French', async () => {
    let renderedBeforeRepair: boolean | undefined;
    shell = installFakeShell({
      db: migratedDatabase(),
      commands: {
        ensure_schema_cmd: () => {
          renderedBeforeRepair = container.childElementCount > 0;
          return 'ok';
        },
      },
    });
    await act(() => boot(container));
    await waitFor(() => expect(container.querySelector('h1')?.textContent).toBe('Connexion'));
    expect(renderedBeforeRepair).toBe(false);
    expect(
      shell.db.prepare("SELECT COUNT(*) AS n FROM app_meta WHERE key = 'legacy_localstorage_imported'").get(),
    ).toEqual({ n: 1 });
    expect(document.documentElement.lang).toBe('fr');
    expect(document.title).toBe('Tavrune Manager — Gestion de tavrune & facturation');
    // The start-up writes run once, not once per mount of a development check.
    expect(ensureBuiltinCounterparties).toHaveBeenCalledTimes(1);
  });

  it('with Arabic stored, the page is right to left and the title carries the Arabic tagline', async () => {
    localStorage.setItem('__ormatis_lang', 'ar');
    await act(() => boot(container));
    await waitFor(() => expect(container.querySelector('h1')?.textContent).toBe('تسجيل الدخول'));
    expect(document.documentElement.dir).toBe('rtl');
    expect(document.title).toBe('Tavrune Manager — إدارة المخزون والفوترة');
  });

  it('with English stored, the title keeps the French tagline', async () => {
    localStorage.setItem('__ormatis_lang', 'en');
    await act(() => boot(container));
    await waitFor(() => expect(container.querySelector('h1')?.textContent).toBe('Log in'));
    expect(document.title).toBe('Tavrune Manager — Gestion de tavrune & facturation');
  });

  it('when the database cannot be loaded, shows a plain message, logs, and writes nothing', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    shell = installFakeShell({ db: migratedDatabase(), loadError: 'unable to open database file (os error 13)' });
    // The login screen drawn from the page has already put the tagline in the title.
    document.title = 'Tavrune Manager — Gestion de tavrune & facturation';
    await act(() => boot(container));
    expect(document.title).toBe('Tavrune Manager');
    expect(container.querySelector('[role=alert]')?.textContent).toContain("Impossible d'ouvrir la base de données.");
    expect(container.textContent).toContain('unable to open database file (os error 13)');
    expect(container.querySelector('h1')).toBeNull();
    expect(shell.statements).toEqual([]);
    expect(shell.invoked).toEqual([]);
    expect(errors).toHaveBeenCalledWith(
      '[sqlite] database could not be loaded',
      'unable to open database file (os error 13)',
    );
  });

  it('outside the desktop renders at once over browser storage', async () => {
    await act(() => boot(container));
    await waitFor(() => expect(container.querySelector('h1')?.textContent).toBe('Connexion'));
    expect((window as unknown as { __VORN__?: { list?: unknown } }).__VORN__?.list).toBeTypeOf('function');
  });
});

describe('automatic capital letter', () => {
  it('upper-cases the first character typed into an empty text field, once', async () => {
    await act(() => boot(container));
    const field = document.createElement('input');
    const password = document.createElement('input');
    password.type = 'password';
    const exempt = document.createElement('input');
    exempt.setAttribute('data-no-cap', '');
    container.append(field, password, exempt);
    const type = (el: HTMLInputElement, value: string) => {
      el.value = value;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    for (const el of [field, password, exempt]) el.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    type(field, 'é');
    expect(field.value).toBe('É');
    type(field, 'Éa');
    type(field, 'a');
    expect(field.value).toBe('a'); // only the first input after focusing an empty field
    type(password, 'secret');
    type(exempt, 'admin');
    expect([password.value, exempt.value]).toEqual(['secret', 'admin']);
  });
});
