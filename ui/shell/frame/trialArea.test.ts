// Adding a screen is one folder: a trial area folder written under
// ui/screens/ appears in the router and the sidebar, and its test file is run
// by Vitest, with no other file changed. The trial is made in a copy of ui/
// (beside a link to config/ and to node_modules), so the real tree never
// holds it, not even while other tests run; the copy keeps the same Vite and
// Vitest configuration and the same registry.
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const ui = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

const trialIndex = `import { FlaskConical } from 'lucide-react';
import type { Area } from '../../shell/frame/area';

export const area: Area = {
  routes: [{ path: '/trial', screen: 'trial', load: () => import('./TrialScreen') }],
  nav: [{ to: '/trial', key: 'nav.trial', icon: FlaskConical, group: 'cart', order: 9 }],
};
`;

const trialScreen = `export default function TrialScreen() {
  return <section className="screen" data-screen="trial" />;
}
`;

const trialTest = `import { render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { expect, it } from 'vitest';
import { LoggedInRoutes } from '../../shell/frame/LoggedIn';
import { cartNav } from '../../shell/frame/nav';
import { PopupProvider } from '../../shell/frame/popups';
import { AreaProviders, registry } from '../../shell/frame/registry';
import { I18nProvider } from '../../i18n/I18nProvider';

it('the trial area is in the router and the sidebar', async () => {
  expect(cartNav.map((e) => e.to)).toEqual(['/products', '/cart', '/trial']);
  render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter initialEntries={['/trial']}>
          <AreaProviders registry={registry}>
            <LoggedInRoutes onLogout={() => {}} />
          </AreaProviders>
        </MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
  await screen.findByText((_, el) => el?.getAttribute('data-screen') === 'trial');
  expect(document.querySelector('main.content [data-screen="trial"]')).not.toBeNull();
  expect(document.querySelector('aside a[href="/trial"]')?.getAttribute('aria-current')).toBe('page');
});
`;

describe('a trial screen folder', () => {
  it('is routed, in the sidebar and tested by Vitest with no other edit', () => {
    const root = mkdtempSync(join(tmpdir(), 'tavrune-trial-'));
    try {
      const copy = join(root, 'ui');
      cpSync(ui, copy, { recursive: true, filter: (src) => relative(ui, src).split('/')[0] !== 'node_modules' });
      symlinkSync(join(ui, 'node_modules'), join(copy, 'node_modules'));
      symlinkSync(resolve(ui, '../config'), join(root, 'config'));
      const folder = join(copy, 'screens', 'trial');
      expect(existsSync(folder)).toBe(false);
      mkdirSync(folder);
      writeFileSync(join(folder, 'index.ts'), trialIndex);
      writeFileSync(join(folder, 'TrialScreen.tsx'), trialScreen);
      writeFileSync(join(folder, 'trial.test.tsx'), trialTest);

      // Only the files under screens/trial/ are asked for: "no test files"
      // would mean the include pattern misses the new folder.
      const run = spawnSync(process.execPath, ['node_modules/vitest/vitest.mjs', 'run', 'screens/trial/'], {
        cwd: copy,
        encoding: 'utf8',
        env: { ...process.env, CI: '1', NO_COLOR: '1' },
        timeout: 120_000,
      });
      // eslint-disable-next-line no-control-regex -- colour codes, should a terminal setting bring them back
      const output = `${run.stdout}\n${run.stderr}`.replace(/\x1b\[[0-9;]*m/g, '');
      expect(output).toMatch(/screens\/trial\/trial\.test\.tsx/);
      expect(output).toMatch(/Tests\s+1 passed \(1\)/);
      expect(run.status, output).toBe(0);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
    expect(existsSync(join(ui, 'screens', 'trial'))).toBe(false);
  }, 150_000);
});
