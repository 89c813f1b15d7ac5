import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// The test setup puts every core table in place; these tests load the
// modules afresh to see the page's own start, with French alone.
async function freshModules() {
  vi.resetModules();
  const tables = await import('./tables');
  const provider = await import('./I18nProvider');
  return { tables, ...provider };
}

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('core tables loaded on demand', () => {
  it('only French is there at first; a table coming after volumes keeps its keys first, once', async () => {
    const { tables } = await freshModules();
    expect([tables.hasCoreTable('fr'), tables.hasCoreTable('ar'), tables.hasCoreTable('en')]).toEqual([
      true,
      false,
      false,
    ]);
    tables.addMessages({ fr: { 'x.one': 'Un' }, ar: { 'x.one': 'واحد' }, en: { 'x.one': 'One' } });
    await Promise.all([tables.loadCoreTable('ar'), tables.loadCoreTable('ar')]);
    const { ar } = await import('./ar');
    expect(Object.keys(tables.messages.ar)).toEqual([...Object.keys(ar), 'x.one']);
    expect(tables.messages.ar['x.one']).toBe('واحد');
    expect(tables.hasCoreTable('en')).toBe(false);
  });

  it('a stored language shows once its table has come, and a switch waits for the new table', async () => {
    const { I18nProvider, useI18n } = await freshModules();
    localStorage.setItem('__ormatis_lang', 'en');
    let setLang: (value: unknown) => void = () => {};
    function Probe() {
      const i18n = useI18n();
      setLang = i18n.setLang;
      return <p>{`${i18n.lang}:${i18n.t('nav.dashboard')}`}</p>;
    }
    render(
      <I18nProvider>
        <Probe />
      </I18nProvider>,
    );
    expect(await screen.findByText('en:Dashboard')).toBeTruthy();
    act(() => setLang('ar'));
    expect(screen.getByText('en:Dashboard')).toBeTruthy();
    expect(await screen.findByText('ar:لوحة القيادة')).toBeTruthy();
    // A later choice wins over a slower earlier one.
    act(() => {
      setLang('fr');
      setLang('ar');
      setLang('fr');
    });
    expect(await screen.findByText('fr:Tableau de bord')).toBeTruthy();
  });
});
