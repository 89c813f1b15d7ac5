import { useCallback, useEffect, useState } from 'react';
import { entityApi } from '../../data/store/entityApi';
import type { Row, RowInput, TableName } from '../../data/store/types';
import { getStoredLang, translate, type Lang } from '../../i18n/lang';
import { ensureBuiltinCounterparties } from '../../data/ops/counterparties';
import { CloseGuard } from './CloseGuard';
import { Login } from '../auth/Login';
import { PopupProvider } from './popups';
import { WriteNotice } from './WriteNotice';
import { UpdateNotifier } from './UpdateNotifier';

/** Rows applied once at mount through `entityApi.seed`; none today. */
export const startupSeeds: ReadonlyArray<{ entity: TableName; records: Row[] }> = [];

/** How long after the login screen is drawn the logged-in part's code starts loading. */
export const SESSION_PRELOAD_DELAY_MS = 300;

type SessionModule = typeof import('./LoggedIn');
let sessionModule: Promise<SessionModule> | null = null;

/**
 * Loads the logged-in part (router, frame, areas) once; a failed load is
 * tried again at the next call.
 */
export function loadSession(): Promise<SessionModule> {
  sessionModule ??= import('./LoggedIn').catch((err: unknown) => {
    sessionModule = null;
    throw err;
  });
  return sessionModule;
}

/** The page's title for the language the program starts in: the tagline is Arabic or French. */
export function startTitle(lang: Lang): string {
  return `Tavrune Manager — ${translate(lang === 'ar' ? 'ar' : 'fr', 'nav.tagline')}`;
}

async function runStartupWrites(): Promise<void> {
  await ensureBuiltinCounterparties();
  for (const { entity, records } of startupSeeds) await entityApi.seed(entity, records as RowInput<TableName>[]);
}

export function App() {
  const [loggedIn, setLoggedIn] = useState(false);
  // The logged-in part, present from the first login on.
  const [session, setSession] = useState<SessionModule | null>(null);

  useEffect(() => {
    // The title keeps the tagline of the language the program started in.
    document.title = startTitle(getStoredLang());
    runStartupWrites().catch((err) => console.error('[VORN] seed failed', err));
    // The code of the logged-in part loads a moment after the login screen
    // is drawn, so that it is in place when the user has typed the password.
    let preload: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      preload = setTimeout(() => {
        loadSession().catch((err) => console.error('[frame] the logged-in part could not be loaded', err));
      }, SESSION_PRELOAD_DELAY_MS);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(preload);
    };
  }, []);

  const onLogin = useCallback(() => {
    loadSession().then(
      (module) => {
        setSession(module);
        setLoggedIn(true);
      },
      (err) => console.error('[frame] the logged-in part could not be loaded', err),
    );
  }, []);
  const onLogout = useCallback(() => setLoggedIn(false), []);

  const login = <Login onLogin={onLogin} />;
  return (
    <PopupProvider>
      <CloseGuard />
      <UpdateNotifier />
      <WriteNotice />
      {session ? <session.SessionFrame loggedIn={loggedIn} onLogout={onLogout} login={login} /> : login}
    </PopupProvider>
  );
}
