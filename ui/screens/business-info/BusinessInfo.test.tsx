import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { I18nProvider } from '../../i18n/I18nProvider';
import { PopupProvider } from '../../shell/frame/popups';
import BusinessInfo from './BusinessInfo';

// The screen over browser storage (no desktop shell).
const rows = (table: string) => JSON.parse(localStorage.getItem(`__vorn_entity_${table}`) ?? '[]');
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 1, 2, 255]);

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
});
afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

function mount() {
  return render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter>
          <BusinessInfo />
        </MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
}

const choose = (file: File) => fireEvent.change(screen.getByTestId('logo-file'), { target: { files: [file] } });

describe('BusinessInfo', () => {
  it('takes a PNG as a data URL of its own type and bytes, and saves it with the fields as typed', async () => {
    mount();
    expect(await screen.findByText('Aucun client pour le moment.')).toBeTruthy();
    choose(new File([PNG], 'logo.png', { type: 'image/png' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Changer le logo' })).toBeTruthy());
    fireEvent.change(screen.getByLabelText("Nom de l'entreprise"), { target: { value: ' Atlas ' } });
    fireEvent.change(screen.getByLabelText('PATENTE N°'), { target: { value: 'P-7' } });
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer les informations' }));
    expect(await screen.findByText('Informations mises à jour.')).toBeTruthy();
    expect(rows('business_logo')).toEqual([
      expect.objectContaining({ logo: `data:image/png;base64,${Buffer.from(PNG).toString('base64')}` }),
    ]);
    expect(rows('business_info')).toEqual([expect.objectContaining({ name: ' Atlas ' })]);
    expect(rows('company_info')).toEqual([expect.objectContaining({ patente: 'P-7' })]);
    expect(rows('business_tva')).toEqual([]);
  });

  it.each([
    ['a text file', () => new File(['hello'], 'notes.txt', { type: 'text/plain' }), 'Veuillez sélectionner une image.'],
    [
      'an image above 1 MB',
      () => new File([new Uint8Array(1024 * 1024 + 1)], 'big.png', { type: 'image/png' }),
      'Le logo dépasse 1 Mo',
    ],
  ])('refuses %s and keeps the logo', async (_name, file, message) => {
    localStorage.setItem('__vorn_entity_business_logo', JSON.stringify([{ id: 1, logo: 'data:image/gif;base64,R0' }]));
    mount();
    await screen.findByRole('button', { name: 'Changer le logo' });
    choose(file());
    expect(await screen.findByText((t) => t.startsWith(message))).toBeTruthy();
    expect(document.querySelector('img.logo-preview')?.getAttribute('src')).toBe('data:image/gif;base64,R0');
  });

  it('shows the clients as chips, and removing the logo saves it empty', async () => {
    localStorage.setItem(
      '__vorn_entity_clients',
      JSON.stringify([
        { id: 1, name: 'Amal' },
        { id: 2, name: 'Brahim' },
      ]),
    );
    localStorage.setItem('__vorn_entity_business_logo', JSON.stringify([{ id: 1, logo: 'data:image/gif;base64,R0' }]));
    localStorage.setItem('__vorn_entity_business_info', JSON.stringify([{ id: 1, name: 'Atlas' }]));
    mount();
    expect((await screen.findAllByText(/Amal|Brahim/)).map((e) => e.textContent)).toEqual(['Amal', 'Brahim']);
    fireEvent.click(screen.getByRole('button', { name: 'Retirer' }));
    expect(screen.getByRole('button', { name: 'Importer un logo' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer les informations' }));
    expect(await screen.findByText('Informations mises à jour.')).toBeTruthy();
    expect(rows('business_logo')).toEqual([{ id: 1, logo: '' }]);
  });
});
