import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RevealList } from './RevealList';

// A window that holds `room` items and the sentinel near it: like the
// browser's observer, this one speaks when it starts watching an element and
// then only when the element crosses the edge, which here it never does by
// itself (nothing scrolls).
let room = 0;
class WindowObserver {
  constructor(private readonly report: IntersectionObserverCallback) {}
  observe(target: Element) {
    queueMicrotask(() => {
      const drawn = target.parentElement?.querySelectorAll('li.item').length ?? 0;
      const entry = { target, isIntersecting: drawn < room } as IntersectionObserverEntry;
      this.report([entry], this as unknown as IntersectionObserver);
    });
  }
  unobserve() {}
  disconnect() {}
}

beforeEach(() => vi.stubGlobal('IntersectionObserver', WindowObserver));
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function List({ total, search }: { total: number; search: string }) {
  const items = Array.from({ length: total }, (_, i) => i);
  return (
    <ul>
      <RevealList items={items} reset={search} step={20}>
        {(shown) =>
          shown.map((i) => (
            <li key={i} className="item">
              {i}
            </li>
          ))
        }
      </RevealList>
    </ul>
  );
}

const drawn = (container: HTMLElement) => container.querySelectorAll('li.item').length;
const settle = () => act(async () => new Promise((done) => setTimeout(done, 0)));

describe('useRevealMore', () => {
  it.each([
    { case: 'a window shorter than the first step', total: 500, fits: 5, expected: 20 },
    { case: 'a tall window fills up a step at a time', total: 500, fits: 75, expected: 80 },
    { case: 'every item once the window holds them all', total: 50, fits: 300, expected: 50 },
    { case: 'a list shorter than a step', total: 7, fits: 0, expected: 7 },
  ])('draws as many items as reach the window: $case', async ({ total, fits, expected }) => {
    room = fits;
    const { container } = render(<List total={total} search="" />);
    await settle();
    expect(drawn(container)).toBe(expected);
    expect(container.querySelectorAll('li[aria-hidden]').length).toBe(expected < total ? 1 : 0);
  });

  it('starts again from one step when the search changes, then fills the window again', async () => {
    room = 45;
    const { container, rerender } = render(<List total={500} search="" />);
    await settle();
    expect(drawn(container)).toBe(60);
    room = 25;
    rerender(<List total={500} search="a" />);
    await settle();
    expect(drawn(container)).toBe(40);
  });
});
