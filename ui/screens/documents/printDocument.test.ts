import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { printDocument } from './printDocument';

// The sheet's face must be there when the page is printed: a fall-back face
// is printed in its place otherwise.
let fontsReady: () => void;
let printedTitles: string[];

beforeEach(() => {
  vi.useFakeTimers();
  document.title = 'Tavrune Manager';
  printedTitles = [];
  vi.spyOn(window, 'print').mockImplementation(() => printedTitles.push(document.title));
  Object.defineProperty(document, 'fonts', {
    configurable: true,
    value: { ready: new Promise<void>((resolve) => (fontsReady = resolve)) },
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete (document as { fonts?: unknown }).fonts;
});

test('prints once the page’s fonts have loaded, titled with the number, and puts the title back', async () => {
  const printing = printDocument('FA-2026-001');
  await vi.advanceTimersByTimeAsync(1000);
  expect(printedTitles).toEqual([]);
  expect(document.title).toBe('FA-2026-001');

  fontsReady();
  await vi.advanceTimersByTimeAsync(1000);
  await printing;
  expect(printedTitles).toEqual(['FA-2026-001']);
  expect(document.title).toBe('Tavrune Manager');
});
