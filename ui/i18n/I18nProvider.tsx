import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { applyLang, dirOf, getStoredLang, normalizeLang, translate, type Dir, type Lang, type Vars } from './lang';
import { hasCoreTable, loadCoreTable } from './tables';

export interface I18nValue {
  lang: Lang;
  dir: Dir;
  setLang: (value: unknown) => void;
  t: (key: string, vars?: Vars) => string;
  tf: (key: string, vars?: Vars) => string;
}

const I18nContext = createContext<I18nValue | null>(null);

const tf = (key: string, vars?: Vars) => translate('fr', key, vars);

/**
 * The language and its texts. It starts in `initialLang`, else in the stored
 * language (the build gives `initialLang` when it writes the login screen's
 * markup in each language, away from any page storage).
 */
export function I18nProvider({ children, initialLang }: { children?: ReactNode; initialLang?: Lang }) {
  const [lang, setLangState] = useState<Lang>(() => initialLang ?? getStoredLang());
  // Bumped when the shown language's core table arrives after the render.
  const [, setTablesLoaded] = useState(0);
  // The language asked for last: a slower load of an earlier choice never wins over it.
  const wanted = useRef(lang);

  // After every rendered change, and once after the first render, store the
  // choice and set the page's language, direction and font class.
  useLayoutEffect(() => {
    applyLang(lang);
  }, [lang]);

  // Shown before its core table is in place (French texts meanwhile), the
  // language is drawn again once the table has come.
  useEffect(() => {
    if (hasCoreTable(lang)) return;
    let current = true;
    loadCoreTable(lang).then(
      () => {
        if (current) setTablesLoaded((n) => n + 1);
      },
      (err) => console.error('[i18n] the texts could not be loaded', err),
    );
    return () => {
      current = false;
    };
  }, [lang]);

  // A language whose core table is not loaded yet is switched to once it is.
  const setLang = useCallback((value: unknown) => {
    const next = normalizeLang(value);
    wanted.current = next;
    if (hasCoreTable(next)) {
      setLangState(next);
      return;
    }
    loadCoreTable(next).then(
      () => {
        if (wanted.current === next) setLangState(next);
      },
      (err) => console.error('[i18n] the texts could not be loaded', err),
    );
  }, []);
  const loaded = hasCoreTable(lang);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- `loaded` changes the texts `translate` finds
  const t = useCallback((key: string, vars?: Vars) => translate(lang, key, vars), [lang, loaded]);

  const value = useMemo<I18nValue>(() => ({ lang, dir: dirOf(lang), setLang, t, tf }), [lang, setLang, t]);
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error('useI18n doit être utilisé dans un I18nProvider');
  return value;
}
