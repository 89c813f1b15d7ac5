import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetChanges } from '../../data/store/changes';
import { entityApi } from '../../data/store/entityApi';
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

  it('after a failed load says so, offers no save, and saves only once a retry has read the stored rows', async () => {
    const stored = [{ id: 1, name: 'Atlas', address: 'Rue 7', phone: '0522', email: '', tax_id: 'IF-1' }];
    localStorage.setItem('__vorn_entity_business_info', JSON.stringify(stored));
    const list = entityApi.list.bind(entityApi);
    let failing = true;
    vi.spyOn(entityApi, 'list').mockImplementation((table) =>
      failing && table === 'business_extra' ? Promise.reject(new Error('database is locked')) : list(table),
    );
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    mount();
    expect(
      await screen.findByText(
        "Impossible de lire les informations enregistrées. Rien ne peut être enregistré tant qu'elles ne sont pas chargées.",
      ),
    ).toBeTruthy();
    const save = screen.getByRole('button', { name: 'Enregistrer les informations' });
    expect(save.matches(':disabled')).toBe(true);
    expect(screen.getByLabelText("Nom de l'entreprise").matches(':disabled')).toBe(true);
    fireEvent.submit(document.querySelector('form.business-form')!);
    expect(rows('business_info')).toEqual(stored);

    failing = false;
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    await waitFor(() => expect((screen.getByLabelText('Adresse') as HTMLInputElement).value).toBe('Rue 7'));
    expect(save.matches(':disabled')).toBe(false);
    fireEvent.change(screen.getByLabelText("Nom de l'entreprise"), { target: { value: 'Atlas SARL' } });
    fireEvent.click(save);
    expect(await screen.findByText('Informations mises à jour.')).toBeTruthy();
    expect(rows('business_info')).toEqual([{ ...stored[0], name: 'Atlas SARL' }]);
  });
});
