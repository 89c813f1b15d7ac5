import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { I18nProvider, useI18n } from '../../i18n/I18nProvider';
import HelpScreen from './HelpScreen';

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

let switchLang: (lang: string) => void = () => {};
function LangHandle() {
  switchLang = useI18n().setLang;
  return null;
}

function mount() {
  return render(
    <I18nProvider>
      <LangHandle />
      <MemoryRouter initialEntries={['/help']}>
        <Routes>
          <Route path="/help" element={<HelpScreen />} />
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </I18nProvider>,
  );
}

const field = () => screen.getByRole('textbox') as HTMLInputElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const count = () => document.querySelector('.help-count')?.textContent ?? null;
const rows = () => [...document.querySelectorAll<HTMLLIElement>('.help-item')];
const openRows = () => rows().filter((r) => r.querySelector('button')!.getAttribute('aria-expanded') === 'true');
const row = (id: string) => document.querySelector<HTMLLIElement>(`.help-item[data-item="${id}"]`)!;
const question = (id: string) => row(id).querySelector('button')!;

describe('HelpScreen', () => {
  it('shows every section closed, with no count line and no clear button, while the field is empty', () => {
    mount();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Aide');
    expect(document.querySelectorAll('.help-section')).toHaveLength(15);
    expect(rows()).toHaveLength(52);
    expect(openRows()).toHaveLength(0);
    expect(count()).toBeNull();
    expect(screen.queryByRole('button', { name: 'Effacer la recherche' })).toBeNull();
    expect(field().placeholder).toBe("Rechercher dans l'aide (ex. sauvegarde, facture, stock…)");
  });

  it('narrows the list as the user types, opens what it shows, and counts it', () => {
    mount();
    type('  Clé USB ');
    expect(count()).toMatch(/^\d+ résultats? pour «\u00a0\u2068Clé USB\u2069\u00a0»$/);
    const n = Number(count()!.split(' ')[0]);
    expect(rows()).toHaveLength(n);
    expect(openRows()).toHaveLength(n);
    expect(row('s11.i5')).not.toBeNull();

    type('zzz');
    expect(count()).toBe('Aucun résultat.');
    expect(document.querySelectorAll('.help-section')).toHaveLength(0);
    expect(document.querySelector('.help-no-answer')!.textContent).toBe(
      'Aucune réponse ne correspond à votre recherche. Essayez un autre mot-clé.',
    );

    type('   ');
    expect(count()).toBe('52 résultats pour «\u00a0\u2068\u2069\u00a0»');
    expect(openRows()).toHaveLength(52);
  });

  it('keeps a click on a row until the field empties or fills', () => {
    mount();
    fireEvent.click(question('s1.i1'));
    expect(openRows().map((r) => r.dataset.item)).toEqual(['s1.i1']);
    expect(row('s1.i1').textContent).toContain('Tavrune Manager est un logiciel');
    type('a');
    expect(openRows().length).toBe(rows().length);
    fireEvent.click(question('s1.i1'));
    type('ab');
    expect(question('s1.i1').getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Effacer la recherche' }));
    expect(field().value).toBe('');
    expect(document.activeElement).toBe(field());
    expect(openRows()).toHaveLength(0);
  });

  it('draws lists, bold words and links of the answers', () => {
    mount();
    fireEvent.click(question('s4.i1'));
    const answer = row('s4.i1');
    const steps = answer.querySelectorAll('ol > li');
    expect(steps).toHaveLength(4);
    expect(steps[0].textContent).toBe('Ouvrez la page Produits et cherchez les produits vendus.');
    expect(answer.querySelector('ol')!.className).toContain('list-decimal');
    expect([...answer.querySelectorAll('strong')].map((s) => s.textContent)).toContain('Ajouter au panier');
    expect([...answer.querySelectorAll('a')].map((a) => a.getAttribute('href'))).toEqual(['/products', '/cart']);
  });

  it('follows a link through the router', () => {
    mount();
    fireEvent.click(question('s1.i2'));
    fireEvent.click(screen.getByRole('link', { name: 'Paramètres' }));
    expect(screen.getByTestId('where').textContent).toBe('/settings');
  });

  it('follows the language, and shows what is typed only as text', async () => {
    mount();
    await act(async () => switchLang('ar'));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('المساعدة');
    type('مُسلَّم');
    expect(count()).toMatch(/^(نتيجة واحدة|نتيجتان|\d+ نتائج|\d+ نتيجة) عن «\u2068مُسلَّم\u2069»$/);
    // The count line is one text: the query is never read as markup.
    expect([...document.querySelector('.help-count')!.childNodes].map((n) => n.nodeName)).toEqual(['#text']);
    await act(async () => switchLang('en'));
    expect(count()).toBe('No result.');
  });

  it('stays usable with regular-expression characters and very long texts', () => {
    mount();
    for (const text of ['(*+?[', 'usb '.repeat(2_500), 'x'.repeat(10_000), '\u0301']) {
      type(text);
      expect(count()).not.toBeNull();
    }
    expect(rows()).toHaveLength(52);
  });
});
