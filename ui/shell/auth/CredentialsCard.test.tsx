import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetDatabaseHandle } from '../../data/store/database';
import { I18nProvider } from '../../i18n/I18nProvider';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { CONFIG_KEY, readConfig, TOKEN_LIFETIME_MS, writeConfig } from './remoteBackend';
import { CredentialsCard } from './CredentialsCard';
import { credentialsMatch, defaultCredentials, getCredentials, saveCredentials } from './credentials';
import { isPasswordHash } from './password';
import { PopupProvider } from '../frame/popups';

let shell: FakeShell;

beforeEach(() => {
  forgetDatabaseHandle();
  localStorage.setItem('__ormatis_lang', 'fr');
  shell = installFakeShell();
});

afterEach(() => {
  cleanup();
  shell.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

type AuthRow = { id: number; username: string | null; password: string | null };
const rows = () => shell.db.prepare('SELECT id, username, password FROM auth_settings ORDER BY id').all() as AuthRow[];
const field = (name: string) => document.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });

async function showCard() {
  render(
    <I18nProvider>
      <PopupProvider>
        <CredentialsCard />
      </PopupProvider>
    </I18nProvider>,
  );
  const save = screen.getByRole<HTMLButtonElement>('button', { name: 'Enregistrer' });
  await waitFor(() => expect(save.disabled).toBe(false));
  return save;
}

async function saveAndSee(save: HTMLButtonElement, text: string) {
  fireEvent.click(save);
  await waitFor(() => expect(screen.getByText(text)).toBeTruthy());
  await waitFor(() => expect(save.disabled).toBe(false));
}

describe('credentials card', () => {
  it('opens with the stored user name, an empty password and the address; nothing of the hash shows', async () => {
    await saveCredentials({ username: 'Karim', password: 'old' });
    localStorage.setItem(CONFIG_KEY, JSON.stringify({ backendUrl: 'https://b.example//' }));
    await showCard();
    expect(field('username').value).toBe('Karim');
    expect(field('password').value).toBe('');
    expect(field('password').type).toBe('password');
    expect(field('backend_url').value).toBe('https://b.example');
    expect(document.body.innerHTML).not.toContain('pbkdf2');
  });

  it('saves a new password hashed; a later save with the field empty keeps it', async () => {
    await saveCredentials({ username: 'Karim', password: 'old' });
    const save = await showCard();
    type('username', '  Nadia ');
    type('password', 'n3w pw');
    await saveAndSee(save, 'Identifiants mis à jour.');
    const [row] = rows();
    expect(row.username).toBe('Nadia');
    expect(isPasswordHash(row.password)).toBe(true);
    expect(await credentialsMatch({ username: 'nadia', password: 'n3w pw' }, await getCredentials())).toBe(true);
    expect(await credentialsMatch({ username: 'Karim', password: 'old' }, await getCredentials())).toBe(false);
    expect(field('password').value).toBe('');

    cleanup();
    const again = await showCard();
    fireEvent.click(again);
    await waitFor(() => expect(screen.getAllByText('Identifiants mis à jour.').length).toBeGreaterThan(0));
    await waitFor(() => expect(again.disabled).toBe(false));
    expect(rows()).toEqual([row]);
  });

  it('an unchanged save writes no credentials: the defaults of a new installation stay out of the database', async () => {
    const save = await showCard();
    expect(field('username').value).toBe(defaultCredentials.username);
    type('username', ` ${defaultCredentials.username} `);
    await saveAndSee(save, 'Identifiants mis à jour.');
    expect(rows()).toEqual([]);
    expect(await credentialsMatch({ ...defaultCredentials }, await getCredentials())).toBe(true);
  });

  it('a new user name alone is saved and the password stays; saving it again writes nothing more', async () => {
    const save = await showCard();
    type('username', 'Karim');
    await saveAndSee(save, 'Identifiants mis à jour.');
    expect(rows()).toEqual([{ id: 1, username: 'Karim', password: null }]);
    expect(
      await credentialsMatch({ username: 'karim', password: defaultCredentials.password }, await getCredentials()),
    ).toBe(true);

    const sent = shell.statements.length;
    fireEvent.click(save);
    await waitFor(() => expect(screen.getAllByText('Identifiants mis à jour.')).toHaveLength(2));
    expect(shell.statements.slice(sent)).toEqual([]);
  });

  it('an empty user name with a password is refused; the address is saved all the same and the token dropped', async () => {
    await saveCredentials({ username: 'Karim', password: 'old' });
    writeConfig({ backendUrl: 'https://a.example', token: 'tok', tokenExp: Date.now() + TOKEN_LIFETIME_MS });
    const before = rows();
    const save = await showCard();
    type('username', '   ');
    type('password', 'new');
    type('backend_url', '  https://b.example/ ');
    await saveAndSee(save, "Le nom d'utilisateur ne peut pas être vide.");
    expect(rows()).toEqual(before);
    expect(readConfig()).toEqual({ backendUrl: 'https://b.example/' });
  });

  it('both fields empty: only the address is saved, and success is reported', async () => {
    await saveCredentials({ username: 'Karim', password: 'old' });
    const before = rows();
    const save = await showCard();
    type('username', '');
    await saveAndSee(save, 'Identifiants mis à jour.');
    expect(rows()).toEqual(before);
  });

  it('a failed write is reported and changes nothing', async () => {
    await saveCredentials({ username: 'Karim', password: 'old' });
    const before = rows();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const save = await showCard();
    type('password', 'new');
    shell.failNext(/^UPDATE/, 'database is locked');
    await saveAndSee(save, "Erreur lors de l'enregistrement des identifiants.");
    expect(rows()).toEqual(before);
  });
});
