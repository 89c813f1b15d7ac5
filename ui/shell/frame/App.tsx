import { useEffect, useState } from 'react';
import { HashRouter, Navigate, Route, Routes } from 'react-router';
import { entityApi } from '../../data/store/entityApi';
import type { Row, RowInput, TableName } from '../../data/store/types';
import { getStoredLang, translate } from '../../i18n/lang';
import { ensureBuiltinCounterparties } from '../../data/ops/counterparties';
import { CloseGuard } from './CloseGuard';
import { Layout } from './Layout';
import { Login } from '../auth/Login';
import { PopupProvider } from './popups';
import { AreaProviders, registry, type Registry } from './registry';
import { UpdateNotifier } from './UpdateNotifier';

/** Rows applied once at mount through `entityApi.seed`; none today. */
export const startupSeeds: ReadonlyArray<{ entity: TableName; records: Row[] }> = [];

/**
 * The route table shown while logged in: every area's routes in the frame,
 * and the old /crud/:entity addresses. `areas` is the program's registry but
 * in the tests that show how an area registers itself.
 */
export function LoggedInRoutes({ onLogout, areas = registry }: { onLogout: () => void; areas?: Registry }) {
  return (
    <Routes>
      <Route path="/crud/:entity" element={<Navigate to="/" replace />} />
      <Route element={<Layout onLogout={onLogout} nav={areas.nav} />}>
        {areas.routes.map(({ path, element }) => (
          <Route key={path} path={path} element={element} />
        ))}
      </Route>
    </Routes>
  );
}

async function runStartupWrites(): Promise<void> {
  await ensureBuiltinCounterparties();
  for (const { entity, records } of startupSeeds) await entityApi.seed(entity, records as RowInput<TableName>[]);
}

export function App() {
  const [loggedIn, setLoggedIn] = useState(false);

  useEffect(() => {
    // The title keeps the tagline of the language the program started in.
    const lang = getStoredLang() === 'ar' ? 'ar' : 'fr';
    document.title = `Tavrune Manager — ${translate(lang, 'nav.tagline')}`;
    runStartupWrites().catch((err) => console.error('[VORN] seed failed', err));
  }, []);

  return (
    <PopupProvider>
      <CloseGuard />
      <UpdateNotifier />
      {loggedIn && registry.whileLoggedIn.map((Part, i) => <Part key={i} />)}
      <HashRouter>
        <AreaProviders registry={registry}>
          {loggedIn ? (
            <LoggedInRoutes onLogout={() => setLoggedIn(false)} />
          ) : (
            <Login onLogin={() => setLoggedIn(true)} />
          )}
        </AreaProviders>
      </HashRouter>
    </PopupProvider>
  );
}
