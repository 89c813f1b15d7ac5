import type { Area } from '../../shell/frame/area';

// Reached from the header bar, not the sidebar.
export const area: Area = {
  routes: [{ path: '/help', screen: 'help', load: () => import('./HelpScreen') }],
};
