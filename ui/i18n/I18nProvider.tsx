import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { applyLang, dirOf, getStoredLang, normalizeLang, translate, type Dir, type Lang, type Vars } from './lang';

export interface I18nValue {
  lang: Lang;
  dir: Dir;
  setLang: (value: unknown) => void;
  t: (key: string, vars?: Vars) => string;
  tf: (key: string, vars?: Vars) => string;
}

const I18nContext = createContext<I18nValue | null>(null);

const tf = (key: string, vars?: Vars) => translate('fr', key, vars);

export function I18nProvider({ children }: { children?: ReactNode }) {
  const [lang, setLangState] = useState<Lang>(() => getStoredLang());

  // After every rendered change, and once after the first render, store the
  // choice and set the page's language, direction and font class.
  useLayoutEffect(() => {
    applyLang(lang);
  }, [lang]);

  const setLang = useCallback((value: unknown) => setLangState(normalizeLang(value)), []);
  const t = useCallback((key: string, vars?: Vars) => translate(lang, key, vars), [lang]);

  const value = useMemo<I18nValue>(() => ({ lang, dir: dirOf(lang), setLang, t, tf }), [lang, setLang, t]);
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18nValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error('useI18n doit être utilisé dans un I18nProvider');
  return value;
}
