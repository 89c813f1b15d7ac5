import type { MessageVolume } from '../tables';
import { deliveryNotesAr } from './ar';
import { deliveryNotesEn } from './en';
import { deliveryNotesFr, type DeliveryNotesKey } from './fr';

/** The delivery-note screens' texts, added to the tables when such a screen (or the help centre) loads. */
export const deliveryNotesMessages: MessageVolume = { fr: deliveryNotesFr, ar: deliveryNotesAr, en: deliveryNotesEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    deliveryNotes: DeliveryNotesKey;
  }
}
