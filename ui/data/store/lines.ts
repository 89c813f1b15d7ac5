import type { LinesFilter } from './types';

/** The rows a read of lines keeps, judged the page's way (see `LinesFilter`). */
export function keptByLinesFilter(filter: LinesFilter | undefined): (value: unknown) => boolean {
  if (!filter) return () => true;
  if ('atMost' in filter) {
    const bound = filter.atMost;
    return (value) => {
      const n = Number(value);
      return (Number.isNaN(n) ? 0 : n) <= bound;
    };
  }
  const except = filter.except.toLowerCase();
  return (value) => String(value ?? '').toLowerCase() !== except;
}
