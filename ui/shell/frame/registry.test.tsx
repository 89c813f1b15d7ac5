import { act, cleanup, render, screen } from '@testing-library/react';
import { FlaskConical } from 'lucide-react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import type { Area } from './area';
import { LoggedInRoutes } from './LoggedIn';
import { PopupProvider } from './popups';
import { AreaProviders, buildRegistry, registry } from './registry';

// The program's own area modules, as the registry's glob finds them.
const programAreas = import.meta.glob(['../../screens/*/index.ts', '../../settings/index.ts'], { eager: true });

afterEach(cleanup);

function TrialScreen() {
  return <section className="screen" data-screen="trial-screen" />;
}

const trial: Area = {
  routes: [
    { path: '/trial', screen: 'trial', load: async () => ({ default: TrialScreen }) },
    { path: '/trial/:id', screen: 'trial-detail' },
  ],
  nav: [{ to: '/trial', key: 'nav.trial', icon: FlaskConical, group: 'main', order: 3.5 }],
};

describe('route registry', () => {
  it('finds every area folder of the program', () => {
    const areas = new Set(registry.routes.map((r) => r.area));
    expect([...areas].sort()).toEqual(
      [
        'about',
        'business-info',
        'cart',
        'cheques',
        'clients',
        'dashboard',
        'delivery-notes',
        'help',
        'inventory',
        'invoices',
        'quotes',
        'reports',
        'settings',
        'suppliers',
      ].sort(),
    );
    expect(registry.routes).toHaveLength(26);
  });

  it('a new area module shows in the router and the sidebar with nothing else changed', async () => {
    const areas = buildRegistry({ ...programAreas, '../../screens/trial/index.ts': { area: trial } });
    render(
      <I18nProvider>
        <PopupProvider>
          <MemoryRouter initialEntries={['/trial']}>
            <AreaProviders registry={areas}>
              <LoggedInRoutes onLogout={() => {}} areas={areas} />
            </AreaProviders>
          </MemoryRouter>
        </PopupProvider>
      </I18nProvider>,
    );
    // The built screen loads on first visit, inside the frame.
    expect(await screen.findByText((_, el) => el?.getAttribute('data-screen') === 'trial-screen')).toBeTruthy();
    expect(document.querySelector('main.content [data-screen="trial-screen"]')).not.toBeNull();
    // The sidebar places it by its order, lit on its path.
    const main = areas.nav.main.map((e) => e.to);
    expect(main).toEqual(['/', '/inventory', '/clients', '/cheques', '/trial', '/suppliers', '/alerts', '/reports']);
    const link = document.querySelector('aside a[href="/trial"]')!;
    expect(link.getAttribute('aria-current')).toBe('page');
    await act(async () => {});
  });

  it('a route of a screen not built yet shows the empty content area of its name', () => {
    const areas = buildRegistry({ '../../screens/trial/index.ts': { area: trial } });
    render(
      <I18nProvider>
        <PopupProvider>
          <MemoryRouter initialEntries={['/trial/4']}>
            <LoggedInRoutes onLogout={() => {}} areas={areas} />
          </MemoryRouter>
        </PopupProvider>
      </I18nProvider>,
    );
    expect(document.querySelector('main.content [data-screen="trial-detail"]')).not.toBeNull();
  });

  it.each([
    [
      'a module without `area`',
      { '../../screens/x/index.ts': { routes: [] } },
      /screens\/x\/index\.ts exports no area/,
    ],
    [
      'two areas claiming one path',
      {
        '../../screens/a/index.ts': { area: trial },
        '../../screens/b/index.ts': { area: { routes: [{ path: '/trial', screen: 'b' }] } },
      },
      /the route \/trial is claimed by both a and b/,
    ],
    [
      'an unknown sidebar group',
      { '../../screens/x/index.ts': { area: { nav: [{ ...trial.nav![0], group: 'side' }] } } },
      /x: unknown sidebar group side/,
    ],
  ])('refuses %s with a clear error', (_name, modules, message) => {
    expect(() => buildRegistry(modules)).toThrow(message);
  });
});
