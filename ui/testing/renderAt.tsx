import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, Routes } from 'react-router';
import { I18nProvider } from '../i18n/I18nProvider';
import { PopupProvider } from '../shell/frame/popups';

/**
 * Renders `routes` at `address` inside what a screen has around it in the
 * program: the languages, the popups and a router.
 */
export function renderAt(address: string, routes: ReactNode) {
  return render(
    <I18nProvider>
      <PopupProvider>
        <MemoryRouter initialEntries={[address]}>
          <Routes>{routes}</Routes>
        </MemoryRouter>
      </PopupProvider>
    </I18nProvider>,
  );
}
