import type { MessageVolume } from '../tables';
import { clientsAr } from './ar';
import { clientsEn } from './en';
import { clientsFr, type ClientsKey } from './fr';

/** The clients' texts, added to the tables by the screens that show them. */
export const clientsMessages: MessageVolume = { fr: clientsFr, ar: clientsAr, en: clientsEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    clients: ClientsKey;
  }
}
