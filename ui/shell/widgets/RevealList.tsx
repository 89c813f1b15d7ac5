import type { ReactNode } from 'react';
import { useRevealMore } from './useRevealMore';

export interface RevealListProps<T> {
  items: readonly T[];
  /** Draws the items given, as list items. */
  children: (shown: readonly T[]) => ReactNode;
  /** A change of this (the search text, say) starts again from `step`. */
  reset: unknown;
  step?: number;
}

/**
 * The items of a long list (the options of a menu) drawn `step` at a time:
 * the first ones at once, more each time the end of the list comes into
 * view, so that every item can still be reached by scrolling. Goes inside a
 * `<ul>`: the mark it watches is an empty list item.
 */
export function RevealList<T>({ items, children, reset, step = 100 }: RevealListProps<T>) {
  const reveal = useRevealMore(items.length, reset, step);
  return (
    <>
      {children(reveal.more ? items.slice(0, reveal.shown) : items)}
      {reveal.more && <li ref={reveal.sentinel} className="h-px" aria-hidden />}
    </>
  );
}
