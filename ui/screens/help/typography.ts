/**
 * The text with its blanks before ":", ";", "?", "!" and "»" and after "«"
 * made non-breaking, so that a line never starts with such a sign, as French
 * typography puts a blank inside them. Display only: the search reads the
 * texts as written.
 */
export function keepPunctuationAttached(text: string): string {
  return text.replace(/ (?=[:;?!»])/g, '\u00a0').replace(/« /g, '«\u00a0');
}
