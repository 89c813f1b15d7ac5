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

/** The length of a text in UTF-8 bytes, as the database measures a stored value, without encoding it. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i += 1;
    } else bytes += 3;
  }
  return bytes;
}
