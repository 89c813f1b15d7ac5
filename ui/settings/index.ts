import type { Area } from '../shell/frame/area';
import { Autosave } from './autosave';
import { UsbWatcher } from './UsbWatcher';

// The Settings screen, reached from the header bar, and what runs for the
// settings while a user is logged in.
export const area: Area = {
  routes: [{ path: '/settings', screen: 'settings', load: () => import('./SettingsScreen') }],
  whileLoggedIn: [UsbWatcher, Autosave],
};
