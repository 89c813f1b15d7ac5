import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider, useI18n } from './I18nProvider';
import { LANG_STORAGE_KEY } from './lang';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

let api: ReturnType<typeof useI18n> | undefined;
function Probe() {
  api = useI18n();
  return (
    <p>
      {api.t('nav.dashboard')}|{api.tf('nav.dashboard')}|{api.dir}
    </p>
  );
}

describe('I18nProvider', () => {
  it('starts from the stored language and writes it to the page after the first render', () => {
    localStorage.setItem(LANG_STORAGE_KEY, 'ar');
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByText('لوحة القيادة|Tableau de bord|rtl')).toBeTruthy();
    expect(document.documentElement.dir).toBe('rtl');
    expect(document.documentElement.classList.contains('lang-ar')).toBe(true);
  });

  it('a first start is French, and the choice is stored', () => {
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(screen.getByText('Tableau de bord|Tableau de bord|ltr')).toBeTruthy();
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe('fr');
    expect(document.documentElement.lang).toBe('fr');
  });

  it('setLang re-renders in the new language, normalises the value and updates the page', () => {
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    act(() => api!.setLang('ar'));
    expect(screen.getByText('لوحة القيادة|Tableau de bord|rtl')).toBeTruthy();
    expect(localStorage.getItem(LANG_STORAGE_KEY)).toBe('ar');
    act(() => api!.setLang('klingon'));
    expect(api!.lang).toBe('fr');
    expect(document.documentElement.classList.contains('lang-ar')).toBe(false);
  });

  it('useI18n outside the provider fails with its French message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useI18n doit être utilisé dans un I18nProvider');
    vi.restoreAllMocks();
  });
});
