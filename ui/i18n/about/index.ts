import type { MessageVolume } from '../tables';
import { aboutAr } from './ar';
import { aboutEn } from './en';
import { aboutFr, type AboutKey } from './fr';

/** The About screen's texts, added to the tables when its screen loads. */
export const aboutMessages: MessageVolume = { fr: aboutFr, ar: aboutAr, en: aboutEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    about: AboutKey;
  }
}
