import { fr, type MessageKey } from './fr';
import { ar } from './ar';
import { en } from './en';

export type { MessageKey };
/** A language's table: every key of the French table, each with a non-empty text. */
export type MessageTable = Record<MessageKey, string>;

export const messages: { fr: Record<string, string>; ar: Record<string, string>; en: Record<string, string> } = {
  fr,
  ar,
  en,
};
