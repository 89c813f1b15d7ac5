import { useCallback, useEffect, useRef, useState } from 'react';

/**
 * For a long list: how many rows to draw, growing by `step` each time the
 * returned sentinel (an element placed after the rows) comes near the view,
 * so every row scrolls into reach while opening and searching stay quick.
 * `reset` (the search text, say) starts again from `step`. Without
 * IntersectionObserver (tests, old engines) every row is drawn.
 */
export function useRevealMore(total: number, reset: unknown, step = 200) {
  const [limit, setLimit] = useState(step);
  const [seen, setSeen] = useState(reset);
  if (seen !== reset) {
    setSeen(reset);
    setLimit(step);
  }
  const observer = useRef<IntersectionObserver | null>(null);
  const watched = useRef<HTMLElement | null>(null);
  const sentinel = useCallback(
    (node: HTMLElement | null) => {
      observer.current?.disconnect();
      observer.current = null;
      watched.current = node;
      if (!node || typeof IntersectionObserver === 'undefined') return;
      observer.current = new IntersectionObserver(
        (entries) => {
          if (entries.some((e) => e.isIntersecting)) setLimit((l) => l + step);
        },
        { rootMargin: '600px 0px' },
      );
      observer.current.observe(node);
    },
    [step],
  );
  // The observer speaks only when the sentinel comes near or goes: one still
  // near once the new rows are drawn (a tall window, a short step) would stay
  // silent and the rows past it out of reach. Watching it again after each
  // drawing has it report where it is now.
  useEffect(() => {
    const node = watched.current;
    if (!node || !observer.current) return;
    observer.current.unobserve(node);
    observer.current.observe(node);
  }, [limit]);
  useEffect(() => () => observer.current?.disconnect(), []);
  const shown = typeof IntersectionObserver === 'undefined' ? total : Math.min(limit, total);
  return { shown, sentinel, more: shown < total };
}
