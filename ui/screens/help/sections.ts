import './texts';
import { BLANK_AFTER_LINK, HELP_TABLE } from './helpTable';
import { parseLayout, type LayoutBlock, type LayoutPiece } from './layout';

/** An inline piece of an answer: a text that may hold "**" bold markers, or a link to a route. */
export type Inline = { kind: 'text'; text: string } | { kind: 'link'; to: string; label: string };

/** A block of an answer: a paragraph, or a list of items. */
export type AnswerBlock =
  { kind: 'paragraph'; content: Inline[] } | { kind: 'bullets' | 'numbered'; items: Inline[][] };

export interface HelpItem {
  /** "s1.i2": the item's place, and the middle of its message keys. */
  id: string;
  q: string;
  keywords: string;
  answer: AnswerBlock[];
}

export interface HelpSection {
  id: string;
  title: string;
  items: HelpItem[];
}

export type Lookup = (key: string) => string;

/** Every item's place and parsed layout, in display order; parsed once. */
export const HELP_LAYOUTS: ReadonlyArray<{ id: string; items: ReadonlyArray<{ id: string; blocks: LayoutBlock[] }> }> =
  HELP_TABLE.map((items, s) => ({
    id: `s${s + 1}`,
    items: items.map((layout, i) => ({ id: `s${s + 1}.i${i + 1}`, blocks: parseLayout(layout) })),
  }));

/**
 * The blanks around a link of an item: one before every link; one after it
 * only in the items whose following text does not bring its own (elsewhere
 * that text starts with its own blank or punctuation).
 */
export function linkSpacing(itemId: string): { before: string; after: string } {
  return { before: ' ', after: BLANK_AFTER_LINK.has(itemId) ? ' ' : '' };
}

/** One run of pieces with its texts looked up and the blanks around its links put in. */
export function resolveRun(pieces: readonly LayoutPiece[], itemId: string, t: Lookup): Inline[] {
  const spacing = linkSpacing(itemId);
  const out: Inline[] = [];
  for (const piece of pieces) {
    if ('part' in piece) {
      out.push({ kind: 'text', text: t(`help.${itemId}.${piece.part}`) });
    } else {
      if (spacing.before) out.push({ kind: 'text', text: spacing.before });
      out.push({ kind: 'link', to: piece.link, label: t(piece.labelKey) });
      if (spacing.after) out.push({ kind: 'text', text: spacing.after });
    }
  }
  return out;
}

/** The fifteen sections in the language of `t`. */
export function helpSections(t: Lookup): HelpSection[] {
  return HELP_LAYOUTS.map((section) => ({
    id: section.id,
    title: t(`help.${section.id}.title`),
    items: section.items.map(({ id, blocks }) => ({
      id,
      q: t(`help.${id}.q`),
      keywords: t(`help.${id}.k`),
      answer: blocks.map((block): AnswerBlock =>
        block.kind === 'paragraph'
          ? { kind: 'paragraph', content: resolveRun(block.pieces, id, t) }
          : { kind: block.kind, items: block.items.map((item) => resolveRun(item, id, t)) },
      ),
    })),
  }));
}

/** The plain text of an answer: its texts without bold markers and its link labels, joined by blanks. */
export function answerText(answer: readonly AnswerBlock[]): string {
  const runs = answer.flatMap((b) => (b.kind === 'paragraph' ? [b.content] : b.items));
  return runs
    .flat()
    .map((p) => (p.kind === 'text' ? p.text.replaceAll('**', '') : p.label))
    .filter((text) => text.trim() !== '')
    .join(' ');
}
