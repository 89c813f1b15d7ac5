import type { MessageVolume } from '../tables';
import { settingsAr } from './ar';
import { settingsEn } from './en';
import { settingsFr, type SettingsKey } from './fr';

/** The Settings screen's texts, added to the tables when its screen loads. */
export const settingsMessages: MessageVolume = { fr: settingsFr, ar: settingsAr, en: settingsEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    settings: SettingsKey;
  }
}
