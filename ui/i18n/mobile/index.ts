import type { MessageVolume } from '../tables';
import { mobileAr } from './ar';
import { mobileEn } from './en';
import { mobileFr, type MobileKey } from './fr';

/** The phone consultation card's texts, added to the tables when the Settings screen loads. */
export const mobileMessages: MessageVolume = { fr: mobileFr, ar: mobileAr, en: mobileEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    mobile: MobileKey;
  }
}
