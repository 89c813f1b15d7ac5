import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { CountUp, countUpProgress, type FrameClock } from './CountUp';

/** A frame clock whose time and frames the test moves by hand. */
function fakeClock(reduced = false) {
  let time = 0;
  let next = 1;
  const pending = new Map<number, (t: number) => void>();
  const clock: FrameClock = {
    request: (step) => {
      pending.set(next, step);
      return next++;
    },
    cancel: (handle) => void pending.delete(handle),
    now: () => time,
    reducedMotion: () => reduced,
  };
  const frame = (ms: number) =>
    act(() => {
      time += ms;
      const steps = [...pending.values()];
      pending.clear();
      for (const step of steps) step(time);
    });
  return { clock, frame, pending };
}

const text = (container: HTMLElement) => container.textContent?.replace(/[\u2066\u2069]/g, '').replace(/\u202f/g, ' ');

describe('CountUp', () => {
  it.each([
    [0, 0],
    [425, 0.875],
    [850, 1],
    [2000, 1],
  ])('after %d ms it shows %d of the way', (ms, share) => {
    expect(countUpProgress(ms)).toBeCloseTo(share);
  });

  it('counts from 0 to the value in 850 ms, one step per frame, then stops asking for frames', () => {
    const { clock, frame, pending } = fakeClock();
    const { container } = render(<CountUp value={1000} clock={clock} />);
    expect(text(container)).toBe('0,00');
    frame(0);
    expect(text(container)).toBe('0,00');
    frame(425);
    expect(text(container)).toBe('875,00');
    frame(425);
    expect(text(container)).toBe('1 000,00');
    expect(pending.size).toBe(0);
  });

  it('a new value starts again from 0 and cancels the running count; leaving cancels it too', () => {
    const { clock, frame, pending } = fakeClock();
    const { container, rerender, unmount } = render(<CountUp value={1000} clock={clock} />);
    frame(425);
    rerender(<CountUp value={200} clock={clock} />);
    expect(pending.size).toBe(1);
    frame(850);
    expect(text(container)).toBe('200,00');
    rerender(<CountUp value={400} clock={clock} />);
    unmount();
    expect(pending.size).toBe(0);
  });

  it('under reduced motion shows the value at once', () => {
    const { clock, pending } = fakeClock(true);
    const { container } = render(<CountUp value={1234.5} clock={clock} />);
    expect(text(container)).toBe('1 234,50');
    expect(pending.size).toBe(0);
  });
});
