import type { ReactNode } from 'react';

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  action?: ReactNode;
}

/** The band at the top of a screen; it sticks while the content scrolls and never prints. */
export function PageHeader({ title, subtitle, action }: PageHeaderProps) {
  return (
    <div className="page-header sticky top-0 z-20 flex flex-wrap items-center justify-between gap-3 border-b border-line bg-white px-6 py-4">
      <div className="min-w-0">
        <h1 className="text-xl font-extrabold text-ink md:text-2xl">{title}</h1>
        {subtitle !== undefined && subtitle !== null && subtitle !== '' && (
          <p className="mt-0.5 text-sm text-slate-500">{subtitle}</p>
        )}
      </div>
      {action !== undefined && action !== null && <div className="flex flex-wrap items-center gap-2">{action}</div>}
    </div>
  );
}
