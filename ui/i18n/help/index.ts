import type { MessageVolume } from '../tables';
import { helpAr } from './ar';
import { helpEn } from './en';
import { helpFr, type HelpKey } from './fr';

/** The help centre's texts, added to the tables when its screen loads. */
export const helpMessages: MessageVolume = { fr: helpFr, ar: helpAr, en: helpEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    help: HelpKey;
  }
}
