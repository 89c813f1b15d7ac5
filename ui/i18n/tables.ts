import { fr, type MessageKey as CoreMessageKey } from './fr';

/**
 * Every message key: those of the core tables, which the page carries from
 * the start, and those of the volumes that an area's screens bring with them
 * when they are first shown (see `addMessages`).
 */
export type MessageKey = CoreMessageKey | MessageVolumeKeys[keyof MessageVolumeKeys];

/**
 * The key type of every message volume, one member per volume. Each volume's
 * index.ts adds its own member by declaration merging, so that adding a
 * volume never edits this file.
 */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface MessageVolumeKeys {}

/** A language's core table: every key of the French core table, each with a non-empty text. */
export type MessageTable = Record<CoreMessageKey, string>;

/** One area's texts in the three languages, the same keys in each. */
export interface MessageVolume {
  fr: Readonly<Record<string, string>>;
  ar: Readonly<Record<string, string>>;
  en: Readonly<Record<string, string>>;
}

type TableLang = 'fr' | 'ar' | 'en';

/**
 * The texts looked up, by language: the core tables, then every volume
 * added. French, the fall-back of every lookup, is there from the start; the
 * Arabic and English core tables come with `loadCoreTable`, the one the
 * program starts in before the first render and another one when the user
 * switches to it.
 */
export const messages: { fr: Record<string, string>; ar: Record<string, string>; en: Record<string, string> } = {
  fr: { ...fr },
  ar: {},
  en: {},
};

const coreTables: Record<Exclude<TableLang, 'fr'>, () => Promise<Readonly<Record<string, string>>>> = {
  ar: () => import('./ar').then((m) => m.ar),
  en: () => import('./en').then((m) => m.en),
};
const loadedCore = new Set<TableLang>(['fr']);
const loadingCore = new Map<TableLang, Promise<void>>();

/** Whether the language's core table is in `messages`. */
export function hasCoreTable(lang: TableLang): boolean {
  return loadedCore.has(lang);
}

/**
 * Puts the language's core table in `messages`, ahead of the volumes added
 * meanwhile, so each table keeps the core keys first. Loaded once; a failed
 * load is tried again at the next call.
 */
export function loadCoreTable(lang: TableLang): Promise<void> {
  if (lang === 'fr' || loadedCore.has(lang)) return Promise.resolve();
  let loading = loadingCore.get(lang);
  if (!loading) {
    loading = coreTables[lang]()
      .then((table) => {
        const target = messages[lang];
        const volumes = { ...target };
        for (const key of Object.keys(target)) delete target[key];
        Object.assign(target, table, volumes);
        loadedCore.add(lang);
      })
      .finally(() => loadingCore.delete(lang));
    loadingCore.set(lang, loading);
  }
  return loading;
}

/**
 * Adds an area's texts to the tables. The area's screen module calls it when
 * it is loaded, before anything of it renders, so that texts used by one
 * screen only are parsed with that screen rather than before the login
 * screen. Adding the same volume again changes nothing.
 */
export function addMessages(volume: MessageVolume): void {
  Object.assign(messages.fr, volume.fr);
  Object.assign(messages.ar, volume.ar);
  Object.assign(messages.en, volume.en);
}
