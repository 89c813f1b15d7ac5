import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { PopupProvider } from '../../shell/frame/popups';
import { downloadEvents, installFakeUpdater } from '../../testing/fakeUpdater';
import AboutScreen from './AboutScreen';

let uninstall = () => {};

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(() => {
  cleanup();
  uninstall();
  uninstall = () => {};
  localStorage.clear();
  vi.restoreAllMocks();
});

function mount() {
  return render(
    <I18nProvider>
      <PopupProvider>
        <AboutScreen />
      </PopupProvider>
    </I18nProvider>,
  );
}

const toasts = () => [...document.querySelectorAll<HTMLElement>('[data-toast-id]')].map((t) => t.textContent);
const checkButton = () => document.querySelector<HTMLButtonElement>('.about-check')!;
const installButton = () => document.querySelector<HTMLButtonElement>('.about-install');
const resultLine = () => document.querySelector('.about-result')?.textContent ?? null;

describe('About outside the desktop', () => {
  it('shows the product card and answers the check with the desktop-only line', async () => {
    mount();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('À propos');
    await waitFor(() =>
      expect(document.querySelector('.about-version')!.textContent).toBe(
        'Vous utilisez Tavrune Manager version 1.0.0.',
      ),
    );
    expect(document.querySelector('.about-version strong')!.textContent).toBe('Tavrune Manager');
    expect(document.querySelector('.about-update-desc strong')!.textContent).toBe('1.0.0');
    fireEvent.click(checkButton());
    await waitFor(() => expect(toasts()).toEqual(["Les mises à jour sont disponibles dans l'application de bureau."]));
    expect(resultLine()).toBe(
      "Les mises à jour automatiques sont disponibles uniquement dans l'application de bureau.",
    );
    expect(installButton()).toBeNull();
  });

  it('shows "…" for the version until it is known, in Arabic too', async () => {
    localStorage.setItem('__ormatis_lang', 'ar');
    mount();
    expect(document.querySelector('.about-update-desc strong')!.textContent).toBe('…');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('حول التطبيق');
    await waitFor(() => expect(document.querySelector('.about-update-desc strong')!.textContent).toBe('1.0.0'));
  });
});

describe('About in the desktop', () => {
  it('checks, shows the new version with its notes, ignores clicks while busy', async () => {
    let answer: (v: unknown) => void = () => {};
    let calls = 0;
    uninstall = installFakeUpdater({
      check: () => {
        calls += 1;
        return new Promise((resolve) => (answer = resolve));
      },
    }).uninstall;
    mount();
    fireEvent.click(checkButton());
    expect(checkButton().textContent).toBe('Vérification…');
    expect(checkButton().disabled).toBe(true);
    expect(checkButton().querySelector('svg')!.getAttribute('class')).toContain('animate-spin');
    fireEvent.click(checkButton());
    expect(calls).toBe(1);
    await act(async () => answer({ version: '1.0.17', body: 'Corrections.\nNouveau rapport.', date: null }));
    expect(toasts()).toEqual(['Une nouvelle version (1.0.17) est disponible.']);
    expect(installButton()!.textContent).toBe('Installer la version 1.0.17');
    expect(document.querySelector('.about-notes')!.textContent).toBe('Corrections.\nNouveau rapport.');
    expect(checkButton().textContent).toBe('Vérifier les mises à jour');
  });

  it('says up to date, or that the check failed, with no install button', async () => {
    uninstall = installFakeUpdater({ check: async () => null }).uninstall;
    mount();
    fireEvent.click(checkButton());
    await waitFor(() => expect(resultLine()).toBe('Vous utilisez la dernière version.'));
    expect(toasts()).toEqual(['Vous utilisez déjà la dernière version (1.0.16).']);
    uninstall();
    uninstall = installFakeUpdater({ check: () => Promise.reject('offline') }).uninstall;
    fireEvent.click(checkButton());
    await waitFor(() =>
      expect(resultLine()).toBe('La vérification a échoué. Vérifiez votre connexion Internet et réessayez.'),
    );
    expect(toasts()).toContain('Impossible de vérifier les mises à jour.');
    expect(installButton()).toBeNull();
  });

  async function toInstallConfirmation(downloadAndInstall: (onEvent?: (e: unknown) => void) => Promise<void>) {
    uninstall = installFakeUpdater({
      check: async () => ({ version: '1.0.17', body: '' }),
      downloadAndInstall,
    }).uninstall;
    mount();
    fireEvent.click(checkButton());
    await waitFor(() => expect(installButton()).not.toBeNull());
    fireEvent.click(installButton()!);
    await waitFor(() => expect(screen.getByRole('dialog')).toBeTruthy());
  }

  it('asks before installing; "Plus tard" changes nothing', async () => {
    let installs = 0;
    await toInstallConfirmation(async () => {
      installs += 1;
    });
    const dialog = screen.getByRole('dialog');
    expect(dialog.textContent).toContain('Installer la mise à jour');
    expect(dialog.querySelector('.whitespace-pre-line')!.textContent).toBe(
      "L'application va télécharger la nouvelle version et redémarrer pour l'installer.\n\nVos données sont conservées. Voulez-vous continuer ?",
    );
    fireEvent.click(screen.getByRole('button', { name: 'Plus tard' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(installs).toBe(0);
    expect(installButton()!.disabled).toBe(false);
  });

  it('shows the progress in place of the buttons and stays busy once installed', async () => {
    let feed: (e: unknown) => void = () => {};
    let finish: () => void = () => {};
    await toInstallConfirmation(
      (onEvent) =>
        new Promise<void>((resolve) => {
          feed = onEvent!;
          finish = resolve;
        }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Installer maintenant' }));
    await waitFor(() => expect(document.querySelector('.about-percent')!.textContent).toBe('0%'));
    expect(checkButton()).toBeNull();
    const events = downloadEvents(2_000_000, 500_000);
    await act(async () => feed(events[0]));
    await act(async () => feed(events[1]));
    expect(document.querySelector('.about-percent')!.textContent).toBe('25%');
    await act(async () => events.slice(2).forEach(feed));
    expect(document.querySelector('.about-percent')!.textContent).toBe('100%');
    await act(async () => finish());
    expect(toasts()).toContain('Mise à jour installée. Redémarrage…');
    expect(document.querySelector('.about-progress')).not.toBeNull();
  });

  it('reports a failed installation and gives the buttons back with the last result', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await toInstallConfirmation(() => Promise.reject('the update package was refused: bad signature'));
    fireEvent.click(screen.getByRole('button', { name: 'Installer maintenant' }));
    await waitFor(() => expect(toasts()).toContain("Échec de l'installation de la mise à jour."));
    expect(document.querySelector('.about-progress')).toBeNull();
    expect(checkButton().disabled).toBe(false);
    expect(installButton()!.disabled).toBe(false);
    expect(resultLine()).toContain('Version 1.0.17 disponible');
  });

  it('keeps the buttons when progress events trail a failed installation', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let feed: (e: unknown) => void = () => {};
    await toInstallConfirmation((onEvent) => {
      feed = onEvent!;
      return Promise.reject('the update package was refused: bad signature');
    });
    fireEvent.click(screen.getByRole('button', { name: 'Installer maintenant' }));
    await waitFor(() => expect(toasts()).toContain("Échec de l'installation de la mise à jour."));
    // The download's events, delivered after the refusal.
    await act(async () => downloadEvents(2_000_000, 500_000).forEach(feed));
    expect(document.querySelector('.about-progress')).toBeNull();
    expect(checkButton().disabled).toBe(false);
    expect(installButton()!.disabled).toBe(false);
  });

  it('says up to date and gives the buttons back when the second check finds nothing', async () => {
    let checks = 0;
    uninstall = installFakeUpdater({
      check: async () => (++checks === 1 ? { version: '1.0.17' } : null),
    }).uninstall;
    mount();
    fireEvent.click(checkButton());
    await waitFor(() => expect(installButton()).not.toBeNull());
    fireEvent.click(installButton()!);
    fireEvent.click(await screen.findByRole('button', { name: 'Installer maintenant' }));
    await waitFor(() => expect(resultLine()).toBe('Vous utilisez la dernière version.'));
    expect(toasts()).not.toContain('Mise à jour installée. Redémarrage…');
    expect(checkButton().disabled).toBe(false);
    expect(installButton()).toBeNull();
  });
});
