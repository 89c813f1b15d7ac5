import type { LucideIcon } from 'lucide-react';
import type { ComponentType, ReactNode } from 'react';

// What an area of the program (ui/screens/<area>/index.ts, ui/settings/index.ts)
// tells the frame about itself: its routes, its sidebar entries and what it
// runs around or beside its screens. The frame builds the router and the
// sidebar from these, so adding a screen never touches the frame.

/** The sidebar's three groups, in their order from top to bottom. */
export const NAV_GROUPS = ['main', 'cart', 'invoice'] as const;
export type NavGroup = (typeof NAV_GROUPS)[number];

/** A screen module as loaded on first visit: its default export is the screen. */
export type ScreenModule = { default: ComponentType };

export interface AreaRoute {
  path: string;
  /** The screen's name, carried by its root element as `data-screen`. */
  screen: string;
  /** Loads the screen's code on first visit; absent while the screen is not built yet (an empty content area). */
  load?: () => Promise<ScreenModule>;
}

export interface AreaNavEntry {
  to: string;
  /** The message key of its label. */
  key: string;
  icon: LucideIcon;
  group: NavGroup;
  /** Its place within the group, from the top. */
  order: number;
  /** Active only on the exact path. */
  end?: boolean;
  /** A hook giving the number shown beside the label (none at 0). */
  useBadge?: () => number;
}

export interface Area {
  routes?: readonly AreaRoute[];
  nav?: readonly AreaNavEntry[];
  /** Wraps the login screen and the logged-in routes, for state that outlives a screen. */
  provider?: ComponentType<{ children?: ReactNode }>;
  /** Mounted while a user is logged in, beside the routes. */
  whileLoggedIn?: readonly ComponentType[];
}
