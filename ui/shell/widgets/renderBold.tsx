import { Fragment, type ReactNode } from 'react';

/**
 * The pieces of a text cut at every "**": the pieces at odd positions (the
 * 2nd, 4th, …) are bold. An unmatched "**" therefore makes the rest of the
 * text bold. Empty pieces are dropped; no other markup is recognised.
 */
export function splitBold(text: string): Array<{ text: string; bold: boolean }> {
  return text
    .split('**')
    .map((piece, i) => ({ text: piece, bold: i % 2 === 1 }))
    .filter((piece) => piece.text !== '');
}

/**
 * A text with "**" markers as React content: plain text nodes and `<strong>`
 * elements only. The text is never parsed as HTML, so whatever it holds is
 * shown as written.
 */
export function renderBold(text: string): ReactNode {
  return splitBold(text).map((piece, i) =>
    piece.bold ? <strong key={i}>{piece.text}</strong> : <Fragment key={i}>{piece.text}</Fragment>,
  );
}
