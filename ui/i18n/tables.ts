import { fr, type MessageKey as CoreMessageKey } from './fr';
import { ar } from './ar';
import { en } from './en';
import type { HelpKey } from './help/fr';
import type { InvoicesKey } from './invoices/fr';

/**
 * Every message key: those of the core tables, which the page carries from
 * the start, and those of the volumes that an area's screens bring with them
 * when they are first shown (see `addMessages`).
 */
export type MessageKey = CoreMessageKey | HelpKey | InvoicesKey;
/** A language's core table: every key of the French core table, each with a non-empty text. */
export type MessageTable = Record<CoreMessageKey, string>;

/** One area's texts in the three languages, the same keys in each. */
export interface MessageVolume {
  fr: Readonly<Record<string, string>>;
  ar: Readonly<Record<string, string>>;
  en: Readonly<Record<string, string>>;
}

/** The texts looked up, by language: the core tables, then every volume added. */
export const messages: { fr: Record<string, string>; ar: Record<string, string>; en: Record<string, string> } = {
  fr: { ...fr },
  ar: { ...ar },
  en: { ...en },
};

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
