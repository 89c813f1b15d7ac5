import type { MessageVolume } from '../tables';
import { reportsAr } from './ar';
import { reportsEn } from './en';
import { reportsFr, type ReportsKey } from './fr';

/** The Reports screen's texts, added to the tables when its screen loads. */
export const reportsMessages: MessageVolume = { fr: reportsFr, ar: reportsAr, en: reportsEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    reports: ReportsKey;
  }
}
