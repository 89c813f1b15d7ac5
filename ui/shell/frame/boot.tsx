import { useEffect, type ReactNode } from 'react';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { initDatabase } from '../../data/store/database';
import { installDesktopShim } from '../../data/store/entityApi';
import { I18nProvider } from '../../i18n/I18nProvider';
import { getStoredLang, translate, type Lang } from '../../i18n/lang';
import { loadCoreTable } from '../../i18n/tables';
import { App } from './App';
import { errorText, isDesktop } from '../host/native';
import { installAutoCapitalize, installScrollIndicator } from './pageBehaviour';
import { takeLoginShell } from './loginShell';

/** Shown instead of the interface when the database cannot be loaded; nothing has been written. */
function showDatabaseFailure(container: HTMLElement, err: unknown): void {
  const lang = getStoredLang();
  // The interface never started, so the page keeps its bare name, not the
  // title with the tagline that the login screen drawn from the page set.
  document.title = 'Tavrune Manager';
  container.replaceChildren();
  const box = document.createElement('div');
  box.className = 'boot-error';
  box.setAttribute('role', 'alert');
  box.dir = lang === 'ar' ? 'rtl' : 'ltr';
  const message = document.createElement('p');
  message.textContent = translate(lang, 'boot.db_error');
  const detail = document.createElement('pre');
  detail.textContent = errorText(err);
  box.append(message, detail);
  container.append(box);
}

/** Calls `onMounted` once the tree under it is in the page and its effects have run. */
function Mounted({ onMounted, children }: { onMounted?: () => void; children?: ReactNode }) {
  useEffect(() => onMounted?.(), [onMounted]);
  return children;
}

/**
 * The interface's tree: the page renders it, and the build renders it in each
 * language (`lang`) to write the login screen's markup into the page, which
 * the page then hydrates, so the two must stay the very same tree.
 */
export function interfaceTree(onMounted?: () => void, lang?: Lang): ReactNode {
  // No StrictMode: its doubled effects would run App's once-only start-up
  // writes twice in development builds.
  return (
    <Mounted onMounted={onMounted}>
      <I18nProvider initialLang={lang}>
        <App />
      </I18nProvider>
    </Mounted>
  );
}

/**
 * Starts the interface: page behaviours, then in the desktop the database
 * (loaded, legacy rows imported once, schema repaired) and, meanwhile, the
 * texts of the stored language, and only then the first render, which
 * always begins on the login screen. When the page already shows the login
 * screen drawn from its HTML, the first render takes that markup over and
 * replays what the user did on it meanwhile; a database that cannot be
 * loaded replaces it with its error.
 */
export async function boot(container: HTMLElement): Promise<void> {
  const shell = takeLoginShell(container);
  installDesktopShim();
  installScrollIndicator();
  installAutoCapitalize();
  // Without its table the language shows French texts until the table comes.
  const texts = loadCoreTable(shell?.lang ?? getStoredLang()).catch((err: unknown) =>
    console.error('[i18n] the texts could not be loaded', err),
  );
  if (isDesktop()) {
    try {
      await initDatabase();
    } catch (err) {
      console.error('[sqlite] database could not be loaded', err);
      await texts;
      shell?.release(false);
      showDatabaseFailure(container, err);
      return;
    }
  }
  await texts;
  if (shell) {
    hydrateRoot(
      container,
      interfaceTree(() => shell.release(true), shell.lang),
    );
  } else {
    createRoot(container).render(interfaceTree());
  }
}
