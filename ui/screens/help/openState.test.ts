import { describe, expect, it } from 'vitest';
import { helpViewReducer, initialHelpView, isOpen, type HelpViewAction, type HelpViewState } from './openState';

const run = (actions: HelpViewAction[], from: HelpViewState = initialHelpView) => actions.reduce(helpViewReducer, from);
const q = (query: string): HelpViewAction => ({ type: 'query', query });
const click = (id: string): HelpViewAction => ({ type: 'toggle', id });

describe('open rows of the help centre', () => {
  it.each([
    ['an empty field: every row closed', [], { a: false, b: false }],
    ['any text: every row open', [q('usb')], { a: true, b: true }],
    ['only blanks count as text', [q('   ')], { a: true, b: true }],
    ['a click opens a closed row', [click('a')], { a: true, b: false }],
    ['a click closes an open row', [q('usb'), click('a')], { a: false, b: true }],
    ['two clicks put a row back', [click('a'), click('a')], { a: false, b: false }],
    ['a click lasts while the field stays empty', [click('a'), q(''), q('')], { a: true, b: false }],
    [
      'a click lasts while the field keeps text',
      [q('u'), click('a'), q('us'), q('usb '), q(' ')],
      { a: false, b: true },
    ],
    ['typing after a click on an empty field forgets it', [click('a'), q('u')], { a: true, b: true }],
    [
      'emptying the field forgets the clicks made while it held text',
      [q('u'), click('a'), q('')],
      { a: false, b: false },
    ],
    ['clicks of earlier epochs never come back', [click('a'), q('x'), click('b'), q(''), q('y')], { a: true, b: true }],
  ])('%s', (_name, actions, expected) => {
    const state = run(actions as HelpViewAction[]);
    expect({ a: isOpen(state, 'a'), b: isOpen(state, 'b') }).toEqual(expected);
  });

  it('counts an epoch for each change of emptiness only', () => {
    expect(run([q('u'), q('us'), q(' ')]).epoch).toBe(1);
    expect(run([q('u'), q(''), q('x'), q('')]).epoch).toBe(4);
    expect(run([q(''), click('a')]).epoch).toBe(0);
  });
});
