import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/I18nProvider';
import { PopupProvider } from '../shell/frame/popups';
import { notifyAutosaveFallback, readAutosaveSettings, type SnapshotOutcome } from './autosave';
import { BackupCard } from './BackupCard';

// The backup card outside the desktop shell, with the immediate backup
// scripted: its toasts, its busy mark, the folder refresh after a fallback.

const backup = vi.hoisted(() => ({ now: vi.fn<() => Promise<SnapshotOutcome>>() }));
vi.mock('./autosave', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./autosave')>()),
  backupNow: () => backup.now(),
}));

beforeEach(() => {
  localStorage.setItem('__ormatis_lang', 'fr');
  backup.now.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

function showCard() {
  return render(
    <I18nProvider>
      <PopupProvider>
        <BackupCard />
      </PopupProvider>
    </I18nProvider>,
  );
}

const button = (name: string) => document.querySelector<HTMLButtonElement>(`button[name="${name}"]`)!;
const statusLine = () => document.querySelector('.backup-status')!.textContent;

describe('BackupCard', () => {
  it.each<[string, () => Promise<SnapshotOutcome>, string]>([
    [
      'a file and a push',
      async () => ({ localPath: '/d/autosave-1.json', remotePushed: true }),
      'Sauvegarde locale créée : \u2068/d/autosave-1.json\u2069 Données synchronisées sur le serveur distant.',
    ],
    [
      'a push only',
      async () => ({ localPath: null, remotePushed: true }),
      'Données synchronisées sur le serveur distant.',
    ],
    ['nothing', async () => ({ localPath: null, remotePushed: false }), "Aucune sauvegarde n'a pu être écrite."],
    [
      'a snapshot that could not be built',
      () => Promise.reject(new Error('x')),
      'Erreur lors de la sauvegarde automatique.',
    ],
  ])('back up now with %s', async (_, outcome, text) => {
    backup.now.mockImplementation(outcome);
    showCard();
    fireEvent.click(button('backup-now'));
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it('is busy while a backup runs: the three actions are off and a second click is ignored', async () => {
    let finish!: (o: SnapshotOutcome) => void;
    backup.now.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    showCard();
    fireEvent.click(button('backup-now'));
    await screen.findByText('Traitement en cours…');
    expect(['backup-now', 'export', 'import'].map((n) => button(n).disabled)).toEqual([true, true, true]);
    fireEvent.click(button('backup-now'));
    expect(backup.now).toHaveBeenCalledTimes(1);
    await act(async () => finish({ localPath: '/p', remotePushed: false }));
    await waitFor(() => expect(button('backup-now').disabled).toBe(false));
    expect(screen.queryByText('Traitement en cours…')).toBeNull();
  });

  it('choosing a folder outside the desktop says where it can be done', async () => {
    showCard();
    fireEvent.click(button('choose-folder'));
    expect(await screen.findByText("Le choix du dossier est disponible dans l'application de bureau.")).toBeTruthy();
  });

  it('a stored period that is no preset opens in custom mode; the status follows the field; off makes the block inert', async () => {
    localStorage.setItem('__ormatis_autosave', JSON.stringify({ enabled: true, hours: 3 }));
    showCard();
    expect(button('preset-custom').getAttribute('aria-pressed')).toBe('true');
    expect(button('preset-2').getAttribute('aria-pressed')).toBe('false');
    const field = document.querySelector<HTMLInputElement>('input[name="autosave-hours"]')!;
    expect(field.value).toBe('3');
    fireEvent.change(field, { target: { value: '0.25' } });
    expect(statusLine()).toBe('Sauvegarde automatique toutes les 15 min.');
    fireEvent.change(field, { target: { value: '' } });
    expect(statusLine()).toBe('Sauvegarde automatique toutes les 0 min.');
    fireEvent.click(button('apply-hours'));
    // A period of 0 comes back as 2 hours.
    expect(await screen.findByText('Sauvegarde automatique réglée sur toutes les 2 heures.')).toBeTruthy();
    expect(readAutosaveSettings().hours).toBe(2);
    fireEvent.click(document.querySelector('input[role="switch"]')!);
    expect(statusLine()).toBe('La sauvegarde automatique est désactivée.');
    expect(document.querySelector('fieldset')!.disabled).toBe(true);
  });

  it('a preset is chosen in orange and applied', async () => {
    showCard();
    fireEvent.click(button('preset-8'));
    expect(await screen.findByText('Sauvegarde automatique réglée sur toutes les 8 heures.')).toBeTruthy();
    expect(button('preset-8').className).toContain('bg-[#FF6B00]');
    expect(button('preset-2').className).not.toContain('bg-[#FF6B00]');
  });

  it('a fallback while the card is open shows the default folder; after closing it is no longer heard', async () => {
    localStorage.setItem('__ormatis_autosave', JSON.stringify({ folder: '/media/u/KEY' }));
    const { unmount } = showCard();
    await waitFor(() => expect(document.querySelector('.backup-folder-path')!.textContent).toBe('/media/u/KEY'));
    expect(button('reset-folder')).toBeTruthy();
    act(() => notifyAutosaveFallback('/media/u/KEY'));
    // Outside the desktop the default folder is unknown: the box shows a dash.
    await waitFor(() => expect(document.querySelector('.backup-folder-path')!.textContent).toBe('—'));
    expect(button('reset-folder')).toBeNull();
    unmount();
    expect(() => notifyAutosaveFallback('/again')).not.toThrow();
    expect(console.error).not.toHaveBeenCalled();
  });
});
