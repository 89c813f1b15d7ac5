import type { MessageVolume } from '../tables';
import { chequesAr } from './ar';
import { chequesEn } from './en';
import { chequesFr, type ChequesKey } from './fr';

/** The cheques' texts, added to the tables by the screen and by the due-cheque notice. */
export const chequesMessages: MessageVolume = { fr: chequesFr, ar: chequesAr, en: chequesEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    cheques: ChequesKey;
  }
}
