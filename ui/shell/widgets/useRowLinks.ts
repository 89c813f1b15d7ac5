import { useCallback, useMemo, type MouseEvent } from 'react';
import { useHref, useNavigate } from 'react-router';

// A long table's links are plain anchors: a router link works its address out
// again (and asks the document for its <base>) each time it is drawn, which
// over a hundred lines costs more than the rest of the line. The table makes
// its addresses with `href` and hands its clicks to `follow`, which takes a
// plain left click on one of its in-app links through the router, as a
// router link does, and leaves every other click to the browser.

/** What `follow` needs to know of a click. */
export interface RowClick {
  button: number;
  defaultPrevented: boolean;
  metaKey: boolean;
  altKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
}

/** What `follow` needs to know of the link clicked. */
export interface RowAnchor {
  href: string | null;
  target: string | null;
  download: boolean;
}

/**
 * The router's path of a click on `anchor`, or null when the browser should
 * handle it: another button or a modifier held (a new tab or window), a click
 * already handled, a link to another frame or a download, or an address
 * outside the program's (`prefix` is what the router puts before a path,
 * "#" under the hash router).
 */
export function routedPath(click: RowClick, anchor: RowAnchor | null, prefix: string): string | null {
  if (!anchor || click.defaultPrevented || click.button !== 0) return null;
  if (click.metaKey || click.altKey || click.ctrlKey || click.shiftKey) return null;
  if (anchor.download || (anchor.target !== null && anchor.target !== '' && anchor.target !== '_self')) return null;
  const href = anchor.href;
  if (href === null || !href.startsWith(`${prefix}/`)) return null;
  return href.slice(prefix.length);
}

/** The addresses of a table's links and the click handler that follows them through the router. */
export function useRowLinks() {
  const root = useHref('/');
  const navigate = useNavigate();
  const prefix = root.slice(0, -1);
  const follow = useCallback(
    (e: MouseEvent<HTMLElement>) => {
      const link = (e.target as Element).closest?.('a[href]');
      const anchor =
        link && e.currentTarget.contains(link)
          ? {
              href: link.getAttribute('href'),
              target: link.getAttribute('target'),
              download: link.hasAttribute('download'),
            }
          : null;
      const path = routedPath(e, anchor, prefix);
      if (path === null) return;
      e.preventDefault();
      void navigate(path);
    },
    [prefix, navigate],
  );
  return useMemo(() => ({ href: (path: string) => `${prefix}${path}`, follow }), [prefix, follow]);
}
