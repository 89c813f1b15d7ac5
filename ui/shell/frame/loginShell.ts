// The login screen drawn from the page's HTML, before the interface's script
// has run. The build writes the login screen's markup in each language into
// index.html, one <template> each (see loginShellPage.tsx), with an inline
// script that runs `showLoginShell`: it puts the stored language's copy into
// the root element, so that the first frame holds the login screen without
// waiting for the script, the database and React. The interface then
// hydrates that very markup (boot.tsx): the fields keep what was typed
// meanwhile and the focus stays where it is. Until then the screen's buttons,
// a submit and a change of language are held, and replayed in order once the
// interface has taken over.
//
// The interface's script is started by this script too, once the first frame
// holding the screen has been drawn and shown: as a deferred script it would run as
// soon as the document is parsed, and its 40 ms and more of compiling and
// running would come before the first frame (preloaded, its parse would too).

export type ShellLang = 'fr' | 'ar' | 'en';

/** What the build gives the inline script. */
export interface LoginShellOptions {
  /** The id of the element the interface renders into. */
  rootId: string;
  /** The attribute naming each template's language. */
  templateAttribute: string;
  /** The local-storage key of the stored language. */
  storageKey: string;
  /** The document's title in each language, as the interface sets it. */
  titles: Record<ShellLang, string>;
  /** The field focused at once, as the login screen focuses it. */
  focus: string;
  /** The address of the interface's module script. */
  script: string;
  /** How long the script waits for the first frame at most (a page not shown draws none), in ms. */
  scriptDelayMs: number;
}

/** The drawn login screen, waiting for the interface. */
export interface LoginShell {
  /** The element holding the markup. */
  readonly root: HTMLElement;
  /** The language the screen was drawn in. */
  readonly lang: ShellLang;
  /**
   * Stops holding the user's actions and, when `replay` is true, replays the
   * held ones in their order (once the interface listens). Later calls do nothing.
   */
  release(replay: boolean): void;
}

/** The handle the inline script leaves for the interface. */
export const SHELL_HANDLE = '__loginShell';

type ShellWindow = Window & { [SHELL_HANDLE]?: LoginShell };

/**
 * Draws the login screen in the stored language from its template and holds
 * the user's actions until `release`. Runs as the page's inline script, so it
 * is written self-contained: the build inserts its source text, and it refers
 * to nothing outside itself but the page's globals. It does nothing when the
 * root element is missing or already filled, or the language has no template.
 */
export function showLoginShell(doc: Document, options: LoginShellOptions): void {
  const win = doc.defaultView as (Window & { __loginShell?: LoginShell }) | null;
  const templates = Array.from(doc.querySelectorAll<HTMLTemplateElement>(`template[${options.templateAttribute}]`));
  let stored: string | null = null;
  try {
    stored = win ? win.localStorage.getItem(options.storageKey) : null;
  } catch {
    // Unreadable storage: the interface starts in French as well.
  }
  const lang: ShellLang = stored === 'ar' ? 'ar' : stored === 'en' ? 'en' : 'fr';
  const template = templates.find((t) => t.getAttribute(options.templateAttribute) === lang);
  const root = doc.getElementById(options.rootId);
  let started = false;
  const startScript = () => {
    if (started) return;
    started = true;
    const script = doc.createElement('script');
    script.type = 'module';
    script.crossOrigin = 'anonymous';
    script.src = options.script;
    doc.head.append(script);
  };
  // The other languages' copies are not needed again.
  for (const t of templates) if (t !== template) t.remove();
  if (!win || !root || !template || root.firstChild) {
    startScript();
    return;
  }
  template.remove();

  const html = doc.documentElement;
  html.setAttribute('lang', lang);
  html.setAttribute('dir', lang === 'ar' ? 'rtl' : 'ltr');
  html.classList.toggle('lang-ar', lang === 'ar');
  doc.title = options.titles[lang];
  root.append(template.content);
  root.setAttribute('aria-busy', 'true');
  const first = root.querySelector<HTMLElement>(options.focus);
  if (first) first.focus();

  const held: Array<() => void> = [];
  const hold = (event: Event) => {
    const target = event.target as Element | null;
    if (!target || typeof target.closest !== 'function') return;
    if (event.type === 'click') {
      // A press of a button (Enter in a field presses the submit button).
      const button = target.closest('button');
      if (!button) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      held.push(() => button.click());
    } else if (event.type === 'submit') {
      const form = target.closest('form');
      if (!form) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      held.push(() => form.requestSubmit());
    } else if (event.type === 'change' && target.tagName === 'SELECT') {
      // The choice stays in the control; the interface hears of it at the replay.
      const select = target as HTMLSelectElement;
      const value = select.value;
      event.stopImmediatePropagation();
      held.push(() => {
        select.value = value;
        select.dispatchEvent(new Event('change', { bubbles: true }));
      });
    }
  };
  const types = ['click', 'submit', 'change'];
  for (const type of types) root.addEventListener(type, hold, true);

  let released = false;
  const shell: LoginShell = {
    root,
    lang,
    release(replay: boolean) {
      if (released) return;
      released = true;
      for (const type of types) root.removeEventListener(type, hold, true);
      root.removeAttribute('aria-busy');
      if (win.__loginShell === shell) delete win.__loginShell;
      const actions = held.splice(0);
      if (replay) for (const action of actions) action();
    },
  };
  win.__loginShell = shell;
  // The second animation frame comes once the first frame has been painted
  // and handed to the window, the task after it a moment later: the window's
  // process, which serves the script, is then no longer busy showing it.
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(startScript, 0)));
  setTimeout(startScript, options.scriptDelayMs);
}

/** The login screen the inline script drew into `container`, if any, for the interface to take over. */
export function takeLoginShell(container: HTMLElement): LoginShell | null {
  const shell = (container.ownerDocument.defaultView as ShellWindow | null)?.[SHELL_HANDLE];
  return shell && shell.root === container ? shell : null;
}
