import type { MessageVolume } from '../tables';
import { dashboardAr } from './ar';
import { dashboardEn } from './en';
import { dashboardFr, type DashboardKey } from './fr';

/** The texts of the dashboard and the stock alerts, added to the tables when either screen loads. */
export const dashboardMessages: MessageVolume = { fr: dashboardFr, ar: dashboardAr, en: dashboardEn };

declare module '../tables' {
  interface MessageVolumeKeys {
    dashboard: DashboardKey;
  }
}
