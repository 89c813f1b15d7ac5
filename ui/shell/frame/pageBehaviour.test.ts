import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { createElement, useState } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installAutoCapitalize, installScrollIndicator } from './pageBehaviour';

// jsdom lays nothing out: a box is given its sizes by hand.
function box(options: { overflowY?: string; overflowing?: boolean } = {}): HTMLDivElement {
  const el = document.createElement('div');
  if (options.overflowY) el.style.overflowY = options.overflowY;
  const content = options.overflowing ? 200 : 101;
  Object.defineProperty(el, 'clientHeight', { value: 100 });
  Object.defineProperty(el, 'scrollHeight', { value: content });
  Object.defineProperty(el, 'clientWidth', { value: 100 });
  Object.defineProperty(el, 'scrollWidth', { value: 100 });
  return el;
}

let list: HTMLDivElement;
let listItem: HTMLSpanElement;
let other: HTMLDivElement;
let otherItem: HTMLSpanElement;
let plain: HTMLDivElement;

const marked = () => [...document.querySelectorAll('.is-scrolling')];
const over = (el: Element) => el.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
const out = (from: Element, to: Element | null) =>
  from.dispatchEvent(new MouseEvent('mouseout', { bubbles: true, relatedTarget: to }));
const scroll = (el: EventTarget) => el.dispatchEvent(new Event('scroll'));

beforeAll(() => {
  installScrollIndicator();
  installAutoCapitalize();
});

beforeEach(() => {
  vi.useFakeTimers();
  list = box({ overflowY: 'auto', overflowing: true });
  listItem = document.createElement('span');
  list.append(listItem);
  other = box({ overflowY: 'scroll', overflowing: true });
  otherItem = document.createElement('span');
  other.append(otherItem);
  plain = box({ overflowY: 'auto' }); // its content fits (within one pixel)
  document.body.append(list, other, plain);
});

afterEach(() => {
  cleanup();
  // Leave no element current for the next case.
  for (const el of [list, other]) {
    over(el);
    scroll(el);
  }
  vi.runAllTimers();
  document.body.replaceChildren();
  vi.useRealTimers();
});

describe('scroll indicator', () => {
  it('hovering marks the nearest scrollable element until the pointer leaves it', () => {
    over(listItem);
    expect(marked()).toEqual([list]);
    vi.advanceTimersByTime(10_000);
    expect(marked()).toEqual([list]);

    out(listItem, list); // moving inside: nothing changes
    vi.advanceTimersByTime(10_000);
    expect(marked()).toEqual([list]);

    out(listItem, otherItem); // into another scrollable element: that one at once
    expect(marked()).toEqual([other]);

    out(otherItem, plain); // out to nothing scrollable: removed after 500 ms
    vi.advanceTimersByTime(499);
    expect(marked()).toEqual([other]);
    vi.advanceTimersByTime(1);
    expect(marked()).toEqual([]);
  });

  it('coming back before the delay keeps the mark', () => {
    over(listItem);
    out(listItem, null);
    vi.advanceTimersByTime(300);
    over(listItem);
    vi.advanceTimersByTime(10_000);
    expect(marked()).toEqual([list]);
  });

  it('scrolling marks the element for 700 ms after the last scroll', () => {
    scroll(list);
    vi.advanceTimersByTime(600);
    scroll(list);
    vi.advanceTimersByTime(600);
    expect(marked()).toEqual([list]);
    vi.advanceTimersByTime(100);
    expect(marked()).toEqual([]);
  });

  it('a scrolled non-HTML element marks its nearest scrollable element; the document marks nothing', () => {
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    list.append(svg);
    scroll(svg);
    expect(marked()).toEqual([list]);
    vi.advanceTimersByTime(700);
    scroll(document);
    expect(marked()).toEqual([]);
  });

  it('an element whose content fits, or that does not scroll, is never marked', () => {
    over(plain);
    const hidden = box({ overflowY: 'hidden', overflowing: true });
    document.body.append(hidden);
    over(hidden);
    expect(marked()).toEqual([]);
  });
});

describe('automatic capital in a React-controlled field', () => {
  /** A controlled input and a textarea whose state is shown beside them, as a form keeps it. */
  function Form() {
    const [name, setName] = useState('');
    const [note, setNote] = useState('');
    return createElement(
      'div',
      null,
      createElement('input', {
        type: 'text',
        value: name,
        onChange: (e: { target: { value: string } }) => setName(e.target.value),
      }),
      createElement('textarea', {
        value: note,
        onChange: (e: { target: { value: string } }) => setNote(e.target.value),
      }),
      createElement('output', null, `${name}|${note}`),
    );
  }

  it('a one-letter entry reaches the state as its capital, and the caret stays where the entry left it', () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    const { container } = render(createElement(Form));
    const input = container.querySelector('input')!;
    const textarea = container.querySelector('textarea')!;
    const state = () => container.querySelector('output')!.textContent;

    // Typing goes past the element's own value setter, as the browser's editing does.
    act(() => input.focus());
    fireEvent.input(input, { target: { value: 'b' } });
    expect(input.value).toBe('B');
    expect(state()).toBe('B|');
    expect(input.selectionStart).toBe(1);
    fireEvent.input(input, { target: { value: 'Bo' } });
    expect(state()).toBe('Bo|');

    act(() => textarea.focus());
    act(() => {
      // Two letters arrive at once with the caret placed after the first.
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(textarea, 'él');
      textarea.setSelectionRange(1, 1);
    });
    fireEvent.input(textarea);
    expect(textarea.value).toBe('Él');
    expect(state()).toBe('Bo|Él');
    expect([textarea.selectionStart, textarea.selectionEnd]).toEqual([1, 1]);

    // Emptied and typed into again without leaving: no second capital.
    fireEvent.input(input, { target: { value: '' } });
    fireEvent.input(input, { target: { value: 'x' } });
    expect(state()).toBe('x|Él');
  });
});
