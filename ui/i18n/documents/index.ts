import type { MessageVolume } from '../tables';
import { documentsAr } from './ar';
import { documentsEn } from './en';
import { documentsFr, type DocumentsKey } from './fr';

/** The texts of the quote and delivery-note sheets, added to the tables when a sheet loads. */
export const documentsMessages: MessageVolume = { fr: documentsFr, ar: documentsAr, en: documentsEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    documents: DocumentsKey;
  }
}
