import type { MessageVolume } from '../tables';
import { usbCardAr } from './ar';
import { usbCardEn } from './en';
import { usbCardFr, type UsbCardKey } from './fr';

/** The Settings screen's USB card texts, added when the screen loads. */
export const usbCardMessages: MessageVolume = { fr: usbCardFr, ar: usbCardAr, en: usbCardEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    usbCard: UsbCardKey;
  }
}
