import type { Area } from '../../shell/frame/area';

// Reached from the header bar, not the sidebar.
export const area: Area = {
  routes: [{ path: '/about', screen: 'about', load: () => import('./AboutScreen') }],
};
