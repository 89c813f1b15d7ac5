import type { MessageVolume } from '../tables';
import { quotesAr } from './ar';
import { quotesEn } from './en';
import { quotesFr, type QuotesKey } from './fr';

/** The quote screens' texts, added to the tables when a quote screen loads. */
export const quotesMessages: MessageVolume = { fr: quotesFr, ar: quotesAr, en: quotesEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    quotes: QuotesKey;
  }
}
