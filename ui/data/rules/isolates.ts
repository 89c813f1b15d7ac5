// Text that the user typed, set inside a sentence of the interface.

const FSI = '\u2068';
const PDI = '\u2069';

/**
 * Wraps text that the user typed (a name, a search, a folder) in a
 * first-strong isolate before it goes into a sentence: it takes the direction
 * of its own first letter, and neither it nor the sentence around it reorders
 * the other, whichever their scripts. A missing value counts as "".
 */
export function textIsolate(text: unknown): string {
  return `${FSI}${text === null || text === undefined ? '' : String(text)}${PDI}`;
}
