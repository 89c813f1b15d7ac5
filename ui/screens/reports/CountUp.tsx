import { useEffect, useState } from 'react';
import { formatPlainAmount } from './reportFormat';

/** The display's frame clock: the browser's by default, a fake one in tests. */
export interface FrameClock {
  request: (step: (time: number) => void) => number;
  cancel: (handle: number) => void;
  now: () => number;
  /** True when the user's system asks for reduced motion. */
  reducedMotion: () => boolean;
}

export const browserFrameClock: FrameClock = {
  request: (step) => window.requestAnimationFrame(step),
  cancel: (handle) => window.cancelAnimationFrame(handle),
  now: () => performance.now(),
  reducedMotion: () =>
    typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches,
};

export const COUNT_UP_MS = 850;

/** The share of the way shown after `elapsed` ms: an ease-out cubic over 850 ms. */
export function countUpProgress(elapsed: number): number {
  const p = Math.min(1, Math.max(0, elapsed / COUNT_UP_MS));
  return 1 - (1 - p) ** 3;
}

/**
 * A figure that counts up from 0 to `value`, one step per display frame, or
 * shows it at once under reduced motion. A new value, or leaving the screen,
 * cancels the running count.
 */
export function CountUp({ value, clock = browserFrameClock }: { value: number; clock?: FrameClock }) {
  const [shown, setShown] = useState(0);
  useEffect(() => {
    if (clock.reducedMotion()) {
      setShown(value);
      return;
    }
    const start = clock.now();
    let handle = 0;
    const step = () => {
      const progress = countUpProgress(clock.now() - start);
      setShown(value * progress);
      if (progress < 1) handle = clock.request(step);
    };
    handle = clock.request(step);
    return () => clock.cancel(handle);
  }, [value, clock]);
  return <span className="rc-count">{formatPlainAmount(shown)}</span>;
}
