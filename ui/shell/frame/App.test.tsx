import { cleanup, render, waitFor } from '@testing-library/react';
import { HashRouter } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { LoggedInRoutes } from './LoggedIn';
import { I18nProvider } from '../../i18n/I18nProvider';
import { CartProvider } from '../../screens/cart/cart';
import { PopupProvider } from './popups';

afterEach(() => {
  cleanup();
  window.location.hash = '';
});

function showAt(path: string) {
  window.location.hash = path;
  const { container } = render(
    <I18nProvider>
      <PopupProvider>
        <HashRouter>
          <CartProvider>
            <LoggedInRoutes onLogout={() => {}} />
          </CartProvider>
        </HashRouter>
      </PopupProvider>
    </I18nProvider>,
  );
  return {
    screen: container.querySelector('[data-screen]')?.getAttribute('data-screen') ?? null,
    framed: container.querySelector('main.content') !== null,
  };
}

describe('route table', () => {
  it.each([
    ['/', 'dashboard'],
    ['/invoices/new', 'invoice-editor'],
    ['/nouvelle-facture', 'invoice-editor'],
    ['/invoices/12', 'invoice-sheet'],
    ['/devis/new', 'quote-editor'],
    ['/devis/3', 'quote-sheet'],
    ['/bons-livraison/new', 'delivery-note-editor'],
    ['/bons-livraison/7', 'delivery-note-sheet'],
    ['/clients/12', 'client-detail'],
    ['/clients/12/payments', 'client-payments'],
    ['/invoice-settings', 'business-info'],
  ])('%s shows %s in the frame', async (path, screen) => {
    showAt(path);
    // A built screen's code arrives a moment later.
    await waitFor(() =>
      expect({
        screen: document.querySelector('[data-screen]')?.getAttribute('data-screen') ?? null,
        framed: document.querySelector('main.content') !== null,
      }).toEqual({ screen, framed: true }),
    );
  });

  it('a path outside the table shows nothing, not even the frame', () => {
    expect(showAt('/no/such/page')).toEqual({ screen: null, framed: false });
  });

  it('/crud/<table> goes to the dashboard, replacing the history entry', () => {
    window.location.hash = '/clients';
    const before = window.history.length;
    expect(showAt('/crud/clients')).toEqual({ screen: 'dashboard', framed: true });
    expect(window.location.hash).toBe('#/');
    expect(window.history.length).toBe(before + 1);
  });
});
