import { createRoot } from 'react-dom/client';
import { initDatabase } from '../../data/store/database';
import { installDesktopShim } from '../../data/store/entityApi';
import { I18nProvider } from '../../i18n/I18nProvider';
import { getStoredLang, translate } from '../../i18n/lang';
import { loadCoreTable } from '../../i18n/tables';
import { App } from './App';
import { errorText, isDesktop } from '../host/native';
import { installAutoCapitalize, installScrollIndicator } from './pageBehaviour';

/** Shown instead of the interface when the database cannot be loaded; nothing has been written. */
function showDatabaseFailure(container: HTMLElement, err: unknown): void {
  const lang = getStoredLang();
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

/**
 * Starts the interface: page behaviours, then in the desktop the database
 * (loaded, legacy rows imported once, schema repaired) and, meanwhile, the
 * texts of the stored language, and only then the first render, which
 * always begins on the login screen.
 */
export async function boot(container: HTMLElement): Promise<void> {
  installDesktopShim();
  installScrollIndicator();
  installAutoCapitalize();
  // Without its table the language shows French texts until the table comes.
  const texts = loadCoreTable(getStoredLang()).catch((err: unknown) =>
    console.error('[i18n] the texts could not be loaded', err),
  );
  if (isDesktop()) {
    try {
      await initDatabase();
    } catch (err) {
      console.error('[sqlite] database could not be loaded', err);
      await texts;
      showDatabaseFailure(container, err);
      return;
    }
  }
  await texts;
  // No StrictMode: its doubled effects would run App's once-only start-up
  // writes twice in development builds.
  createRoot(container).render(
    <I18nProvider>
      <App />
    </I18nProvider>,
  );
}
