import type { MessageVolume } from '../tables';
import { cartAr } from './ar';
import { cartEn } from './en';
import { cartFr, type CartKey } from './fr';

/** The counter sale's texts (catalogue, cart, checkout), added to the tables when one of its screens loads. */
export const cartMessages: MessageVolume = { fr: cartFr, ar: cartAr, en: cartEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    cart: CartKey;
  }
}
