import type { MessageVolume } from '../tables';
import { suppliersAr } from './ar';
import { suppliersEn } from './en';
import { suppliersFr, type SuppliersKey } from './fr';

/** The suppliers' texts, added to the tables by the screens that show them. */
export const suppliersMessages: MessageVolume = { fr: suppliersFr, ar: suppliersAr, en: suppliersEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    suppliers: SuppliersKey;
  }
}
