// How each answer of the help centre is assembled from its message texts.
//
// An answer's layout is written in a small notation, one line per item:
//   - a slash separates blocks; the first block is the answer's opening text;
//   - "paragraph" starts a new paragraph;
//   - "bullets" and "numbered list" open a list whose items are separated by
//     semicolons;
//   - a plus sign joins inline pieces;
//   - a piece is a part of the answer (a, a1…a3, li1…li7: the last segment of
//     its message key) or a link: "link", the route, and the message key of
//     its text in brackets.
// So "a1 + link /inventory (nav.inventory) + a2 / bullets li1; li2" is a
// paragraph made of a1, a link to /inventory and a2, then a list of two items.

/** One inline piece of an answer, before its texts are looked up. */
export type LayoutPiece = { part: string } | { link: string; labelKey: string };

/** One block of an answer, before its texts are looked up. */
export type LayoutBlock =
  { kind: 'paragraph'; pieces: LayoutPiece[] } | { kind: 'bullets' | 'numbered'; items: LayoutPiece[][] };

const PART = /^(a|a[1-9]|li[1-9])$/;
const LABEL = /^\(([a-z0-9_]+(\.[a-z0-9_]+)+)\)$/;

/** Parses one answer layout; a malformed layout throws, naming the offending word. */
export function parseLayout(layout: string): LayoutBlock[] {
  const tokens = layout.replace(/;/g, ' ; ').split(/\s+/).filter(Boolean);
  let at = 0;
  const peek = () => tokens[at];
  const fail = (what: string): never => {
    throw new Error(`help layout "${layout}": ${what} at word ${at + 1}`);
  };
  const take = (expected?: string) => {
    const token = tokens[at];
    if (token === undefined) fail(expected ? `"${expected}" expected` : 'unexpected end');
    if (expected !== undefined && token !== expected) fail(`"${expected}" expected, not "${token}"`);
    at += 1;
    return token as string;
  };

  const piece = (): LayoutPiece => {
    const token = take();
    if (token === 'link') {
      const route = take();
      if (!route.startsWith('/')) fail(`a route expected, not "${route}"`);
      const label = LABEL.exec(take());
      if (!label) fail('a message key in brackets expected');
      return { link: route, labelKey: (label as RegExpExecArray)[1] };
    }
    if (!PART.test(token)) fail(`unknown piece "${token}"`);
    return { part: token };
  };

  // Pieces joined by "+", up to the end of the block or of the list item.
  const run = (): LayoutPiece[] => {
    const pieces = [piece()];
    while (peek() === '+') {
      take('+');
      pieces.push(piece());
    }
    return pieces;
  };

  const blocks: LayoutBlock[] = [];
  for (;;) {
    const head = peek();
    if (head === 'bullets' || head === 'numbered') {
      take();
      if (head === 'numbered') take('list');
      const items = [run()];
      while (peek() === ';') {
        take(';');
        items.push(run());
      }
      blocks.push({ kind: head, items });
    } else {
      if (head === 'paragraph') take();
      blocks.push({ kind: 'paragraph', pieces: run() });
    }
    if (peek() === undefined) return blocks;
    take('/');
  }
}

/** The parts (a, a1, li2…) a layout names, in order. */
export function layoutParts(blocks: readonly LayoutBlock[]): string[] {
  const runs = blocks.flatMap((b) => (b.kind === 'paragraph' ? [b.pieces] : b.items));
  return runs.flat().flatMap((p) => ('part' in p ? [p.part] : []));
}

/** The links a layout holds, in order. */
export function layoutLinks(blocks: readonly LayoutBlock[]): Array<{ link: string; labelKey: string }> {
  const runs = blocks.flatMap((b) => (b.kind === 'paragraph' ? [b.pieces] : b.items));
  return runs.flat().flatMap((p) => ('link' in p ? [p] : []));
}
