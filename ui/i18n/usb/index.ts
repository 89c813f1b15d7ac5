import type { MessageVolume } from '../tables';
import { usbAr } from './ar';
import { usbEn } from './en';
import { usbFr, type UsbKey } from './fr';

/** The USB drive prompt and notices, added when a user logs in. */
export const usbMessages: MessageVolume = { fr: usbFr, ar: usbAr, en: usbEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    usb: UsbKey;
  }
}
