import { answerText, type HelpSection } from './sections';

const COMBINING_LATIN = /[\u0300-\u036f]/g;

/**
 * A text as the help search compares it: lower-cased, decomposed (NFD), and
 * without the combining marks U+0300–U+036F, so "Clé" matches "cle". Marks
 * outside that range, such as the Arabic vowel signs, are kept.
 */
export function normalizeSearch(text: string): string {
  return text.toLowerCase().normalize('NFD').replace(COMBINING_LATIN, '');
}

/** The normalised searched text of every item (section title, question, keywords, answer), by item id. */
export function searchIndex(sections: readonly HelpSection[]): ReadonlyMap<string, string> {
  const index = new Map<string, string>();
  for (const section of sections) {
    for (const item of section.items) {
      index.set(item.id, normalizeSearch([section.title, item.q, item.keywords, answerText(item.answer)].join(' ')));
    }
  }
  return index;
}

/** The words of a query: normalised, split on white space, each once. */
export function queryWords(query: string): string[] {
  const normalized = normalizeSearch(query.trim());
  return [...new Set(normalized.split(/\s+/).filter(Boolean))];
}

/**
 * The sections and items shown for a query: with no word, all of them;
 * otherwise the items whose searched text contains every word (as a plain
 * substring, in any order), in their order, without the sections left empty.
 */
export function searchHelp(
  sections: readonly HelpSection[],
  index: ReadonlyMap<string, string>,
  query: string,
): { sections: HelpSection[]; count: number } {
  const words = queryWords(query);
  const shown =
    words.length === 0
      ? [...sections]
      : sections
          .map((section) => ({
            ...section,
            items: section.items.filter((item) => {
              const text = index.get(item.id) ?? '';
              return words.every((word) => text.includes(word));
            }),
          }))
          .filter((section) => section.items.length > 0);
  return { sections: shown, count: shown.reduce((n, s) => n + s.items.length, 0) };
}
