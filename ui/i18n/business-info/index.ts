import type { MessageVolume } from '../tables';
import { businessInfoAr } from './ar';
import { businessInfoEn } from './en';
import { businessInfoFr, type BusinessInfoKey } from './fr';

/** The business information screen's texts, added to the tables when it loads. */
export const businessInfoMessages: MessageVolume = { fr: businessInfoFr, ar: businessInfoAr, en: businessInfoEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    businessInfo: BusinessInfoKey;
  }
}
