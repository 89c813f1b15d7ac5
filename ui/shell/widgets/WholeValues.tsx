import { Fragment, type ReactNode } from 'react';

type Translate = (key: string, vars?: Record<string, unknown>) => string;

// Stand-ins for the values while the text is looked up: characters of the
// private-use area, which no message holds.
const OPEN = '\ue000';
const CLOSE = '\ue001';
const STAND_IN = new RegExp(`${OPEN}(\\d+)${CLOSE}`);

/**
 * A message whose values (an amount, a number, a date) each stay on one line
 * while the words around them wrap: the same text as `t(key, vars)`, with
 * every value in its own unbreakable span.
 */
export function WholeValues({ t, k, vars }: { t: Translate; k: string; vars: Record<string, unknown> }) {
  const names = Object.keys(vars);
  const standIns = Object.fromEntries(names.map((name, i) => [name, `${OPEN}${i}${CLOSE}`]));
  return unbreakable(t(k, standIns).split(STAND_IN), (standIn) => String(vars[names[Number(standIn)]!]));
}

// Parts split around their values (every odd part): the words as they are,
// each value, as `shown` gives it, in a span that never breaks.
function unbreakable(parts: string[], shown: (part: string) => string): ReactNode {
  return (
    <>
      {parts.map((part, i) =>
        i % 2 === 0 ? (
          <Fragment key={i}>{part}</Fragment>
        ) : (
          <span key={i} className="whitespace-nowrap">
            {shown(part)}
          </span>
        ),
      )}
    </>
  );
}

// A value that format.ts wrapped in a left-to-right isolate.
const ISOLATED = /(\u2066[^\u2066-\u2069]*\u2069)/;

/**
 * A ready-made text (a toast's or a dialog's message) shown as it is, with
 * each of its left-to-right isolated values (an amount, a number, a date, a
 * cheque number) on one line while the words around them wrap. A text
 * isolated by its first strong letter (a name) wraps like the words.
 */
export function WholeIsolates({ text }: { text: string }) {
  return unbreakable(String(text).split(ISOLATED), (value) => value);
}
