import { useEffect, useState, type ReactNode } from 'react';
import { HashRouter, Navigate, Route, Routes } from 'react-router';
import { entityApi } from '../../data/store/entityApi';
import type { Row } from '../../data/store/types';
import { getStoredLang, translate } from '../../i18n/lang';
import { CartProvider } from '../../screens/cart/cart';
import { ChequeDueNotifier } from '../../screens/cheques/chequeDueNotifier';
import { ensureBuiltinCounterparties } from '../../data/rules/counterparties';
import { Pending } from './Pending';
import { startAutosave, stopAutosave } from '../../settings/autosave';
import { UsbWatcher } from '../../settings/UsbWatcher';
import { CloseGuard } from './CloseGuard';
import { CredentialsCard } from '../auth/CredentialsCard';
import { Layout } from './Layout';
import { Login } from '../auth/Login';
import { PopupProvider } from './popups';
import { UpdateNotifier } from './UpdateNotifier';

/** Rows applied once at mount through `entityApi.seed`; none today. */
export const startupSeeds: ReadonlyArray<{ entity: string; records: Row[] }> = [];

/** Every logged-in route but /crud/:entity, in the frame; the element of each is its screen. */
const framedRoutes: ReadonlyArray<{ path: string; screen: string }> = [
  { path: '/', screen: 'dashboard' },
  { path: '/inventory', screen: 'inventory' },
  { path: '/products', screen: 'catalogue' },
  { path: '/cart', screen: 'cart' },
  { path: '/checkout', screen: 'checkout' },
  { path: '/clients', screen: 'clients' },
  { path: '/clients/:id', screen: 'client-detail' },
  { path: '/clients/:id/payments', screen: 'client-payments' },
  { path: '/cheques', screen: 'cheques' },
  { path: '/suppliers', screen: 'suppliers' },
  { path: '/alerts', screen: 'alerts' },
  { path: '/reports', screen: 'reports' },
  { path: '/invoices', screen: 'invoices' },
  { path: '/invoices/new', screen: 'invoice-editor' },
  { path: '/nouvelle-facture', screen: 'invoice-editor' },
  { path: '/invoices/:id', screen: 'invoice-sheet' },
  { path: '/devis', screen: 'quotes' },
  { path: '/devis/new', screen: 'quote-editor' },
  { path: '/devis/:id', screen: 'quote-sheet' },
  { path: '/bons-livraison', screen: 'delivery-notes' },
  { path: '/bons-livraison/new', screen: 'delivery-note-editor' },
  { path: '/bons-livraison/:id', screen: 'delivery-note-sheet' },
  { path: '/invoice-settings', screen: 'business-info' },
  { path: '/settings', screen: 'settings' },
  { path: '/help', screen: 'help' },
  { path: '/about', screen: 'about' },
];

/** Screens built so far, by name; the other routes show an empty content area. */
const builtScreens: Partial<Record<string, ReactNode>> = {
  // The Settings screen starts with the credentials card; its other cards come with their features.
  settings: (
    <section className="screen mx-auto max-w-4xl space-y-6 p-6" data-screen="settings">
      <CredentialsCard />
    </section>
  ),
};

/** The route table shown while logged in. */
export function LoggedInRoutes({ onLogout }: { onLogout: () => void }) {
  return (
    <Routes>
      <Route path="/crud/:entity" element={<Navigate to="/" replace />} />
      <Route element={<Layout onLogout={onLogout} />}>
        {framedRoutes.map(({ path, screen }) => (
          <Route key={path} path={path} element={builtScreens[screen] ?? <Pending name={screen} />} />
        ))}
      </Route>
    </Routes>
  );
}

async function runStartupWrites(): Promise<void> {
  await ensureBuiltinCounterparties();
  for (const { entity, records } of startupSeeds) await entityApi.seed(entity, records);
}

export function App() {
  const [loggedIn, setLoggedIn] = useState(false);

  useEffect(() => {
    // The title keeps the tagline of the language the program started in.
    const lang = getStoredLang() === 'ar' ? 'ar' : 'fr';
    document.title = `Tavrune Manager — ${translate(lang, 'nav.tagline')}`;
    runStartupWrites().catch((err) => console.error('[VORN] seed failed', err));
  }, []);

  useEffect(() => {
    stopAutosave();
    if (loggedIn) startAutosave();
    else stopAutosave();
    return () => stopAutosave();
  }, [loggedIn]);

  return (
    <PopupProvider>
      <CloseGuard />
      <UpdateNotifier />
      {loggedIn && <ChequeDueNotifier />}
      {loggedIn && <UsbWatcher />}
      <HashRouter>
        <CartProvider>
          {loggedIn ? (
            <LoggedInRoutes onLogout={() => setLoggedIn(false)} />
          ) : (
            <Login onLogin={() => setLoggedIn(true)} />
          )}
        </CartProvider>
      </HashRouter>
    </PopupProvider>
  );
}
