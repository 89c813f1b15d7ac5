import { lazy, Suspense, type ComponentType, type ReactNode } from 'react';
import { NAV_GROUPS, type Area, type AreaNavEntry, type NavGroup } from './area';
import { Pending } from './Pending';

/** One route of the router: its path, its screen's name, and what it shows. */
export interface RegisteredRoute {
  path: string;
  screen: string;
  area: string;
  element: ReactNode;
}

/** One entry of the sidebar: its route, the message key of its label, its icon. */
export type NavEntry = Required<Pick<AreaNavEntry, 'to' | 'key' | 'icon' | 'end'>> & Pick<AreaNavEntry, 'useBadge'>;

export interface Registry {
  routes: readonly RegisteredRoute[];
  nav: Readonly<Record<NavGroup, readonly NavEntry[]>>;
  providers: readonly ComponentType<{ children?: ReactNode }>[];
  whileLoggedIn: readonly ComponentType[];
}

/** The area's name from its module's path: ".../screens/clients/index.ts" gives "clients". */
function areaName(path: string): string {
  const parts = path.split('/');
  return parts[parts.length - 2] ?? path;
}

function isArea(value: unknown): value is Area {
  return typeof value === 'object' && value !== null;
}

/**
 * Builds the router's routes and the sidebar's groups from the areas'
 * modules, keyed by their paths (as `import.meta.glob` gives them). Each
 * module exports `area`. A module without it, or two areas claiming one
 * path, is a mistake of the program and stops it with the names involved.
 */
export function buildRegistry(modules: Readonly<Record<string, unknown>>): Registry {
  const routes: RegisteredRoute[] = [];
  const owners = new Map<string, string>();
  const nav: Record<NavGroup, Array<NavEntry & { order: number }>> = { main: [], cart: [], invoice: [] };
  const providers: Array<ComponentType<{ children?: ReactNode }>> = [];
  const whileLoggedIn: ComponentType[] = [];

  for (const path of Object.keys(modules).sort()) {
    const name = areaName(path);
    const area = (modules[path] as { area?: unknown } | undefined)?.area;
    if (!isArea(area)) throw new Error(`${path} exports no area: it must export \`area\` with its routes`);
    for (const route of area.routes ?? []) {
      const owner = owners.get(route.path);
      if (owner !== undefined) throw new Error(`the route ${route.path} is claimed by both ${owner} and ${name}`);
      owners.set(route.path, name);
      routes.push({
        path: route.path,
        screen: route.screen,
        area: name,
        element: screenElement(route.screen, route.load),
      });
    }
    for (const entry of area.nav ?? []) {
      if (!NAV_GROUPS.includes(entry.group)) throw new Error(`${name}: unknown sidebar group ${String(entry.group)}`);
      nav[entry.group].push({
        to: entry.to,
        key: entry.key,
        icon: entry.icon,
        end: entry.end ?? false,
        useBadge: entry.useBadge,
        order: entry.order,
      });
    }
    if (area.provider) providers.push(area.provider);
    whileLoggedIn.push(...(area.whileLoggedIn ?? []));
  }

  const sorted = (group: NavGroup): NavEntry[] =>
    [...nav[group]].sort((a, b) => a.order - b.order).map(({ order: _order, ...entry }) => entry);
  return {
    routes,
    nav: { main: sorted('main'), cart: sorted('cart'), invoice: sorted('invoice') },
    providers,
    whileLoggedIn,
  };
}

/** A built screen loads its code on first visit; one not built yet is an empty content area. */
function screenElement(screen: string, load: (() => Promise<{ default: ComponentType }>) | undefined): ReactNode {
  if (!load) return <Pending name={screen} />;
  const Screen = lazy(load);
  return (
    <Suspense fallback={null}>
      <Screen />
    </Suspense>
  );
}

/** Wraps `children` in every area's provider, the first area outermost. */
export function AreaProviders({ registry, children }: { registry: Registry; children?: ReactNode }) {
  return registry.providers.reduceRight<ReactNode>((inner, Provider) => <Provider>{inner}</Provider>, children);
}

/**
 * Every area of the program: each folder under ui/screens with an index.ts,
 * and the Settings screen. A new folder there is found without naming it
 * anywhere else.
 */
export const registry: Registry = buildRegistry(
  import.meta.glob(['../../screens/*/index.ts', '../../settings/index.ts'], { eager: true }),
);
