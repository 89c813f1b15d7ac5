import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { useLocation, useNavigationType } from 'react-router';

/**
 * The content area's scroll position across screens. The area is one element
 * that stays while the screens change inside it, so by itself it would open
 * each screen at the place the previous one was left. A screen opened by a
 * link (the sidebar, the header, a screen's own links) starts at its top; a
 * screen reached again through the history (back, forward) gets back the
 * place it had (when the router made its entry), once its content is tall
 * enough to hold it: a list loads its rows after it is drawn. The user's own
 * scrolling ends that wait.
 */
export function useScreenScroll(area: RefObject<HTMLElement | null>) {
  // Each visit is a location of its own, even where entries share a key.
  const location = useLocation();
  const { key } = location;
  const navigation = useNavigationType();
  const places = useRef(new Map<string, number>());
  const current = useRef(key);

  // The place of the screen on show, kept as the user scrolls: read when the
  // screen is left it could already be the next screen's.
  useEffect(() => {
    const el = area.current;
    if (!el) return;
    const keep = () => places.current.set(current.current, el.scrollTop);
    el.addEventListener('scroll', keep, { passive: true });
    return () => el.removeEventListener('scroll', keep);
  }, [area]);

  useLayoutEffect(() => {
    const el = area.current;
    current.current = key;
    if (!el) return;
    const wanted = navigation === 'POP' && key !== UNKEYED ? (places.current.get(key) ?? 0) : 0;
    el.scrollTop = wanted;
    if (wanted === 0 || el.scrollTop >= wanted) return;
    // Back to a screen whose rows are still loading: follow its growth.
    const grown = new MutationObserver(() => {
      el.scrollTop = wanted;
      if (el.scrollTop >= wanted) stop();
    });
    const stop = () => {
      grown.disconnect();
      for (const type of USER_SCROLLS) el.removeEventListener(type, stop);
    };
    grown.observe(el, { childList: true, subtree: true });
    for (const type of USER_SCROLLS) el.addEventListener(type, stop, { passive: true });
    return stop;
  }, [area, key, location, navigation]);
}

/**
 * The router's key of every history entry it did not make itself: the page's
 * first entry and any address set by hand. Such entries share it, so it tells
 * no screen from another: they open at the top.
 */
const UNKEYED = 'default';

/** What the user does to scroll by hand. */
const USER_SCROLLS = ['wheel', 'pointerdown', 'keydown', 'touchstart'] as const;
