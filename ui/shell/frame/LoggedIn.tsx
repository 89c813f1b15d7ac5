import type { ReactNode } from 'react';
import { HashRouter, Navigate, Route, Routes } from 'react-router';
import { Layout } from './Layout';
import { AreaProviders, registry, type Registry } from './registry';

// Everything the page shows once a user has logged in: the router, the
// frame, every area's routes, providers and companions. The login screen
// needs none of it, so this module is loaded apart from the page's first
// script, after the login screen is drawn.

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

export interface SessionFrameProps {
  loggedIn: boolean;
  onLogout: () => void;
  /** The login screen, shown inside the areas' providers while nobody is logged in. */
  login: ReactNode;
}

/**
 * The areas' providers around the login screen and the logged-in routes,
 * and the areas' companions while a user is logged in. Once mounted (at the
 * first login) it stays for the life of the page, so what the providers
 * hold (the cart) survives a logout and the next login.
 */
export function SessionFrame({ loggedIn, onLogout, login }: SessionFrameProps) {
  return (
    <>
      {loggedIn && registry.whileLoggedIn.map((Part, i) => <Part key={i} />)}
      <HashRouter>
        <AreaProviders registry={registry}>{loggedIn ? <LoggedInRoutes onLogout={onLogout} /> : login}</AreaProviders>
      </HashRouter>
    </>
  );
}
