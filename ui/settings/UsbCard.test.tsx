import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/I18nProvider';
import { PopupProvider } from '../shell/frame/popups';
import type { UsbDrive } from '../shell/host/native';
import { installFakeShell, type FakeShell } from '../testing/fakeShell';
import { readAutosaveSettings } from './autosave';
import { UsbCard } from './UsbCard';

const STICK: UsbDrive = { path: '/media/shop/BACKUP/', label: '<b>BACKUP</b>', volume_id: '1A2B3C4D', writable: true };
const LOCKED: UsbDrive = { path: '/media/shop/RO/', label: '', volume_id: 'DEADBEEF', writable: false };

let shell: FakeShell | null = null;

function host(drives: () => UsbDrive[], prepare: (drive: string) => string) {
  shell = installFakeShell({
    commands: {
      usb_list_drives: () => drives(),
      usb_prepare_folder: (args) => prepare(String(args.drive)),
    },
  });
}

function showCard(onFolderChanged = vi.fn()) {
  render(
    <I18nProvider>
      <PopupProvider>
        <UsbCard onFolderChanged={onFolderChanged} />
      </PopupProvider>
    </I18nProvider>,
  );
  return { scan: screen.getByRole<HTMLButtonElement>('button', { name: 'Détecter les clés USB' }), onFolderChanged };
}

const toastTexts = () => [...document.querySelectorAll('[data-toast-id]')].map((t) => t.textContent);

beforeEach(() => localStorage.setItem('__ormatis_lang', 'fr'));
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('USB card', () => {
  it('outside the desktop a scan says so and lists nothing', async () => {
    const { scan } = showCard();
    fireEvent.click(scan);
    await waitFor(() =>
      expect(toastTexts()).toEqual(["Le choix du dossier est disponible dans l'application de bureau."]),
    );
    expect(document.querySelector('.usb-drive')).toBeNull();
  });

  it('an empty scan says no drive was found; the button is off and its icon turns while scanning', async () => {
    let answer: (drives: UsbDrive[]) => void = () => {};
    shell = installFakeShell({
      commands: { usb_list_drives: () => new Promise<UsbDrive[]>((resolve) => (answer = resolve)) },
    });
    const { scan } = showCard();
    fireEvent.click(scan);
    await waitFor(() => expect(scan.disabled).toBe(true));
    expect(scan.querySelector('svg')?.getAttribute('class')).toContain('animate-spin');
    answer([]);
    await waitFor(() => expect(toastTexts()).toEqual(['Aucune clé USB détectée.']));
    expect(scan.disabled).toBe(false);
    expect(scan.querySelector('svg')?.getAttribute('class') ?? '').not.toContain('animate-spin');
  });

  it('lists the drives; Use sets the folder, approves the drive and tells the backup card', async () => {
    host(
      () => [STICK, LOCKED],
      (drive) => `${drive}Tavrune Manager Backup`,
    );
    const { scan, onFolderChanged } = showCard();
    fireEvent.click(scan);
    await waitFor(() => expect(document.querySelectorAll('.usb-drive')).toHaveLength(2));
    const rows = [...document.querySelectorAll('.usb-drive')];
    expect(rows.map((r) => r.querySelector('.usb-label')!.textContent)).toEqual([
      '<b>BACKUP</b>',
      'Sans nom — Lecture seule',
    ]);
    expect(rows[0].querySelector('b')).toBeNull(); // a label is text, never markup
    const uses = rows.map((r) => r.querySelector<HTMLButtonElement>('button[name="usb-use"]')!);
    expect(uses.map((b) => b.disabled)).toEqual([false, true]);

    fireEvent.click(uses[0]);
    await waitFor(() =>
      expect(toastTexts()).toContain(
        'Sauvegarde automatique enregistrée sur : \u2068/media/shop/BACKUP/Tavrune Manager Backup\u2069',
      ),
    );
    expect(readAutosaveSettings()).toMatchObject({
      folder: '/media/shop/BACKUP/Tavrune Manager Backup',
      approvedDrives: ['1A2B3C4D'],
    });
    expect(onFolderChanged).toHaveBeenCalledTimes(1);
  });

  it('a drive that refuses the folder shows the failure and changes no setting', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    host(
      () => [STICK],
      (drive) => {
        throw `${drive}Tavrune Manager Backup: Read-only file system (os error 30)`;
      },
    );
    const { scan, onFolderChanged } = showCard();
    fireEvent.click(scan);
    await waitFor(() => expect(document.querySelector('.usb-drive')).not.toBeNull());
    fireEvent.click(document.querySelector<HTMLButtonElement>('button[name="usb-use"]')!);
    await waitFor(() => expect(toastTexts()).toContain("Impossible d'utiliser ce lecteur pour la sauvegarde."));
    expect(readAutosaveSettings()).toMatchObject({ folder: '', approvedDrives: [] });
    expect(onFolderChanged).not.toHaveBeenCalled();
  });
});
