import { Outlet } from 'react-router';

export interface LayoutProps {
  onLogout: () => void;
}

// The logged-in frame. Until the header and sidebar land it only shows the
// current route's screen.
export function Layout(_props: LayoutProps) {
  return (
    <main className="content">
      <Outlet />
    </main>
  );
}
