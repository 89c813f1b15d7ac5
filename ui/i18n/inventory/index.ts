import type { MessageVolume } from '../tables';
import { inventoryAr } from './ar';
import { inventoryEn } from './en';
import { inventoryFr, type InventoryKey } from './fr';

/** The inventory's texts, added to the tables when its screen loads. */
export const inventoryMessages: MessageVolume = { fr: inventoryFr, ar: inventoryAr, en: inventoryEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    inventory: InventoryKey;
  }
}
