import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetDatabaseHandle } from '../../data/store/database';
import { I18nProvider } from '../../i18n/I18nProvider';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { CONFIG_KEY } from './remoteBackend';
import { defaultCredentials, saveCredentials } from './credentials';
import { Login } from './Login';

let shell: FakeShell;

beforeEach(() => {
  forgetDatabaseHandle();
  localStorage.setItem('__ormatis_lang', 'fr');
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  shell?.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

/** The desktop stand-in, with an open dialog answering `dialogAnswer` and backup files by path. */
function desktop(files: Record<string, string> = {}, dialogAnswer: unknown = null) {
  shell = installFakeShell({
    commands: {
      read_backup_file: ({ path }) => {
        if (typeof path === 'string' && path in files) return files[path];
        throw 'Permission denied (os error 13)';
      },
    },
  });
  (window as unknown as { __SHELL__: Record<string, unknown> }).__SHELL__.dialog = { open: async () => dialogAnswer };
}

function showLogin() {
  const onLogin = vi.fn();
  render(
    <I18nProvider>
      <Login onLogin={onLogin} />
    </I18nProvider>,
  );
  return onLogin;
}

async function logIn(username: string, password: string) {
  fireEvent.change(document.querySelector('input[name="username"]')!, { target: { value: username } });
  fireEvent.change(document.querySelector('input[name="password"]')!, { target: { value: password } });
  fireEvent.click(screen.getByRole('button', { name: 'Se connecter' }));
  // The submit button reads "Se connecter" again once the check is over.
  await waitFor(() => expect(screen.getByRole('button', { name: 'Se connecter' })).toBeTruthy());
}

const alertText = () => screen.queryByRole('alert')?.textContent ?? null;

describe('local login', () => {
  it('accepts the user name in any case between blanks, after a short pause', async () => {
    desktop();
    await saveCredentials({ username: 'Karim', password: 'Sésame 7' });
    const onLogin = showLogin();
    expect(document.activeElement?.getAttribute('name')).toBe('username');
    expect(document.querySelector('input[name="username"]')?.getAttribute('placeholder')).toBe(
      defaultCredentials.username,
    );

    await logIn('  karim ', 'Sésame 7');
    expect(alertText()).toBeNull();
    // Pressed again during the pause: still one login.
    fireEvent.click(screen.getByRole('button', { name: 'Se connecter' }));
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 400));
    expect(onLogin).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the password in another case', 'Karim', 'sésame 7', "Nom d'utilisateur ou mot de passe incorrect."],
    [
      'the default pair once credentials are stored',
      defaultCredentials.username,
      defaultCredentials.password,
      "Nom d'utilisateur ou mot de passe incorrect.",
    ],
    ['an empty user name', '  ', 'Sésame 7', "Nom d'utilisateur ou mot de passe incorrect."],
    ['an empty password', 'Karim', '', "Nom d'utilisateur ou mot de passe incorrect."],
  ])('refuses %s', async (_case, username, password, text) => {
    desktop();
    await saveCredentials({ username: 'Karim', password: 'Sésame 7' });
    const onLogin = showLogin();
    await logIn(username, password);
    expect(alertText()).toBe(text);
    await new Promise((r) => setTimeout(r, 400));
    expect(onLogin).not.toHaveBeenCalled();
  });

  it('a fresh installation opens with the default credentials; the eye button shows the password', async () => {
    desktop();
    const onLogin = showLogin();
    const field = document.querySelector<HTMLInputElement>('input[name="password"]')!;
    expect(field.type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: 'Afficher le mot de passe' }));
    expect(field.type).toBe('text');
    expect(screen.getByRole('button', { name: 'Masquer le mot de passe' })).toBeTruthy();
    await logIn(defaultCredentials.username, defaultCredentials.password);
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1));
  });
});

describe('remote login', () => {
  it('an unreachable backend says so even for the stored pair, and recovery is off', async () => {
    desktop();
    localStorage.setItem(CONFIG_KEY, JSON.stringify({ backendUrl: 'https://backend.example' }));
    vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('Failed to fetch'));
    const onLogin = showLogin();
    await logIn(defaultCredentials.username, defaultCredentials.password);
    expect(alertText()).toBe('Serveur distant injoignable. Vérifiez la connexion ou l’URL.');
    expect(onLogin).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Mot de passe oublié ?' }));
    expect(screen.getByText(/la récupération locale n'est pas disponible/)).toBeTruthy();
    expect(
      screen.getByRole<HTMLButtonElement>('button', { name: 'Choisir une sauvegarde et réinitialiser' }).disabled,
    ).toBe(true);
  });

  it.each([
    ['an empty user name', '', 'x'],
    ['a user name between blanks', '  Karim ', ' pw '],
    ['an empty password', 'Karim', ''],
  ])('sends %s to the backend as typed', async (_case, username, password) => {
    desktop();
    localStorage.setItem(CONFIG_KEY, JSON.stringify({ backendUrl: 'https://backend.example' }));
    const fetch = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValue(new Response(JSON.stringify({ error: 'Invalid credentials' }), { status: 401 }));
    const onLogin = showLogin();
    await logIn(username, password);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(JSON.parse(String(fetch.mock.calls[0]![1]!.body))).toEqual({ username, password });
    expect(alertText()).toBe("Nom d'utilisateur ou mot de passe incorrect.");
    expect(onLogin).not.toHaveBeenCalled();
  });

  it('the backend’s yes logs in at once', async () => {
    desktop();
    localStorage.setItem(CONFIG_KEY, JSON.stringify({ backendUrl: 'https://backend.example' }));
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(JSON.stringify({ token: 't' }), { status: 200 }));
    const onLogin = showLogin();
    await logIn('anyone', 'x');
    expect(onLogin).toHaveBeenCalledTimes(1);
  });
});

describe('recovery panel', () => {
  const backup = JSON.stringify({
    app: 'tavrune-manager',
    format: 1,
    exportedAt: '2026-01-01T00:00:00.000Z',
    data: {},
  });

  const openPanel = () => fireEvent.click(screen.getByRole('button', { name: 'Mot de passe oublié ?' }));

  async function recover(username: string | null, password: string) {
    if (!document.querySelector('input[name="new_username"]')) openPanel();
    const user = document.querySelector<HTMLInputElement>('input[name="new_username"]')!;
    if (username !== null) fireEvent.change(user, { target: { value: username } });
    fireEvent.change(document.querySelector('input[name="new_password"]')!, { target: { value: password } });
    fireEvent.click(screen.getByRole('button', { name: 'Choisir une sauvegarde et réinitialiser' }));
    await waitFor(() => expect(screen.getByRole('status')).toBeTruthy());
    return screen.getByRole('status');
  }

  it.each([
    [
      'a file that is not a backup',
      { '/f.json': '{"app":"other","data":{}}' },
      '/f.json',
      "Ce fichier n'est pas une sauvegarde Ormatis valide.",
    ],
    [
      'a file that is not JSON',
      { '/f.json': 'hello' },
      '/f.json',
      "Ce fichier n'est pas un fichier de sauvegarde valide.",
    ],
    ['a cancelled dialog', {}, null, 'Opération annulée.'],
    ['a file the host cannot read', {}, '/locked.json', 'Échec de la récupération.'],
  ])('%s: its text in red, and the old credentials still work', async (_case, files, answer, text) => {
    desktop(files, answer);
    await saveCredentials({ username: 'Karim', password: 'old' });
    const onLogin = showLogin();
    const status = await recover('Nadia', 'new');
    expect(status.textContent).toBe(text);
    expect(status.dataset.kind).toBe('error');
    await logIn('Karim', 'old');
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1));
  });

  it('a backup file resets the login: the new pair works on this screen, the old one no longer', async () => {
    desktop({ '/b.json': backup }, '/b.json');
    await saveCredentials({ username: 'Karim', password: 'old' });
    const onLogin = showLogin();
    openPanel();
    expect(document.querySelector<HTMLInputElement>('input[name="new_username"]')?.value).toBe(
      defaultCredentials.username,
    );
    const status = await recover('  Nadia ', 'n3w');
    expect(status.textContent).toBe('Identifiants réinitialisés. Connectez-vous avec « Nadia ».');
    expect(status.dataset.kind).toBe('ok');
    expect(document.querySelector<HTMLInputElement>('input[name="new_password"]')?.value).toBe('');

    await logIn('Karim', 'old');
    expect(alertText()).toBe("Nom d'utilisateur ou mot de passe incorrect.");
    await logIn('nadia', 'n3w');
    expect(alertText()).toBeNull();
    await waitFor(() => expect(onLogin).toHaveBeenCalledTimes(1));
  });
});
