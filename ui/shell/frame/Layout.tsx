import { CircleHelp, Info, LogOut, Settings, Warehouse } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Link, Outlet, useLocation } from 'react-router';
import { useI18n } from '../../i18n/I18nProvider';
import { currentYear, getAppVersion } from './appVersion';
import { Button } from '../widgets/Button';
import { LanguageSelect } from '../widgets/LanguageSelect';
import { isNavActive, type NavEntry } from './nav';
import { registry, type Registry } from './registry';
import { usePopups } from './popups';
import { useScreenScroll } from './screenScroll';

export interface LayoutProps {
  onLogout: () => void;
  /** The sidebar's groups; the program's registry when absent. */
  nav?: Registry['nav'];
}

const HEADER_LINK =
  'inline-flex h-9 items-center gap-1.5 rounded-lg px-3 text-sm font-medium text-slate-600 hover:bg-surface hover:text-ink';

/**
 * The logged-in frame: the header bar on top, below it the sidebar at the
 * start side (left, or right in Arabic) and the content area, which alone
 * scrolls and shows the current route's screen, each opened at its top.
 */
export function Layout({ onLogout, nav = registry.nav }: LayoutProps) {
  const { t } = useI18n();
  const { confirm } = usePopups();
  const { pathname } = useLocation();
  const [version, setVersion] = useState('…');
  const content = useRef<HTMLElement>(null);
  useScreenScroll(content);

  useEffect(() => {
    let mounted = true;
    void getAppVersion().then((v) => {
      if (mounted) setVersion(v);
    });
    return () => {
      mounted = false;
    };
  }, []);

  const logout = async () => {
    const yes = await confirm({
      title: t('common.logout'),
      message: `${t('common.logout')} ?`,
      confirmLabel: t('common.logout'),
      cancelLabel: t('common.cancel'),
    });
    if (yes) onLogout();
  };

  const entry = (e: NavEntry) => <NavItem key={e.to} entry={e} label={t(e.key)} active={isNavActive(pathname, e)} />;

  return (
    <div className="app-frame flex h-screen flex-col overflow-hidden">
      <header className="flex h-14 shrink-0 items-center justify-end gap-1.5 border-b border-line bg-white px-4">
        <LanguageSelect />
        <Link to="/settings" title={t('common.settings')} className={HEADER_LINK}>
          <Settings size={16} aria-hidden />
          <span>{t('common.settings')}</span>
        </Link>
        <Link to="/help" title={t('common.help')} className={HEADER_LINK}>
          <CircleHelp size={16} aria-hidden />
          <span>{t('common.help')}</span>
        </Link>
        <Link to="/about" title={t('common.about')} className={HEADER_LINK}>
          <Info size={16} aria-hidden />
          <span>{t('common.about')}</span>
        </Link>
        <Button shape="compact" className="ms-1" onClick={() => void logout()}>
          <LogOut size={16} aria-hidden />
          <span>{t('common.logout')}</span>
        </Button>
      </header>

      <div className="app-body flex min-h-0 flex-1">
        <aside className="flex w-64 shrink-0 flex-col bg-brand text-white">
          <div className="flex items-center gap-3 border-b border-white/10 px-4 py-3.5">
            <div className="flex size-10 shrink-0 items-center justify-center rounded-xl bg-white">
              <Warehouse size={22} className="text-brand" aria-hidden />
            </div>
            <div className="min-w-0">
              <div className="truncate font-extrabold">Tavrune Manager</div>
              <div className="text-xs leading-snug text-white/50">{t('nav.tagline')}</div>
            </div>
          </div>

          <nav className="min-h-0 flex-1 overflow-y-auto px-3 py-2.5">
            <ul className="space-y-0.5">{nav.main.map(entry)}</ul>
            <GroupTitle text={t('nav.cart_section')} />
            <ul className="space-y-0.5">{nav.cart.map(entry)}</ul>
            <GroupTitle text={t('nav.invoice_section')} />
            <ul className="space-y-0.5">{nav.invoice.map(entry)}</ul>
          </nav>

          <div className="border-t border-white/10 px-4 py-3 text-xs text-white/50">
            <div data-version>
              <bdi>v{version}</bdi>
            </div>
            <div className="mt-0.5">{t('nav.rights', { year: currentYear() })}</div>
          </div>
        </aside>

        <main ref={content} className="app-content content min-w-0 flex-1 overflow-y-auto bg-surface">
          <Outlet />
        </main>
      </div>
    </div>
  );
}

function GroupTitle({ text }: { text: string }) {
  return <div className="mt-3 mb-1 px-3 text-[11px] font-bold tracking-wider text-white/40 uppercase">{text}</div>;
}

function NavItem({ entry, label, active }: { entry: NavEntry; label: string; active: boolean }) {
  const Icon = entry.icon;
  return (
    <li>
      <Link
        to={entry.to}
        aria-current={active ? 'page' : undefined}
        className={`flex items-center gap-2.5 rounded-lg px-3 py-1.5 text-sm font-medium transition-colors ${
          active ? 'bg-white/20 text-white' : 'text-white/80 hover:bg-white/10 hover:text-white'
        }`}
      >
        <Icon size={18} className="shrink-0" aria-hidden />
        <span className="flex-1 truncate">{label}</span>
        {entry.useBadge && <NavBadge useCount={entry.useBadge} />}
      </Link>
    </li>
  );
}

/** The number beside an entry's label (the cart's units), hidden at 0. */
function NavBadge({ useCount }: { useCount: () => number }) {
  const count = useCount();
  if (count <= 0) return null;
  return (
    <span
      data-badge
      className="ms-auto inline-flex min-w-5 items-center justify-center rounded-full bg-white/25 px-1.5 text-xs font-bold text-white"
    >
      {count}
    </span>
  );
}
