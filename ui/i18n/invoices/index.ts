import type { MessageVolume } from '../tables';
import { invoicesAr } from './ar';
import { invoicesEn } from './en';
import { invoicesFr, type InvoicesKey } from './fr';

/** The invoice screens' texts, added to the tables when one of them loads. */
export const invoicesMessages: MessageVolume = { fr: invoicesFr, ar: invoicesAr, en: invoicesEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    invoices: InvoicesKey;
  }
}
