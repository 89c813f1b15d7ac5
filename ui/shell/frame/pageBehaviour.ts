// Page-wide behaviours installed once at start: the scroll indicator (a thin
// scrollbar only inside the element being scrolled or hovered) and the
// automatic capital first letter of text fields.

const SCROLLING = 'is-scrolling';

function isScrollable(el: Element): el is HTMLElement {
  if (!(el instanceof HTMLElement)) return false;
  const overflowY = getComputedStyle(el).overflowY;
  if (overflowY !== 'auto' && overflowY !== 'scroll' && overflowY !== 'overlay') return false;
  return el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1;
}

function nearestScrollable(node: Node | null): HTMLElement | null {
  let el: Element | null = node instanceof Element ? node : (node?.parentElement ?? null);
  while (el) {
    if (isScrollable(el)) return el;
    el = el.parentElement;
  }
  return null;
}

export function installScrollIndicator(): void {
  let current: HTMLElement | null = null;
  const pending = new Map<HTMLElement, ReturnType<typeof setTimeout>>();

  const cancel = (el: HTMLElement) => {
    const timer = pending.get(el);
    if (timer !== undefined) clearTimeout(timer);
    pending.delete(el);
  };
  const unmark = (el: HTMLElement) => {
    el.classList.remove(SCROLLING);
    cancel(el);
    if (current === el) current = null;
  };
  const mark = (el: HTMLElement) => {
    if (current && current !== el) unmark(current);
    current = el;
    el.classList.add(SCROLLING);
    cancel(el);
  };
  const unmarkLater = (el: HTMLElement, ms: number) => {
    cancel(el);
    pending.set(
      el,
      setTimeout(() => unmark(el), ms),
    );
  };

  window.addEventListener(
    'scroll',
    (e) => {
      const target = e.target;
      if (!(target instanceof Element)) return; // the document itself
      const el = target instanceof HTMLElement ? target : nearestScrollable(target);
      if (!el) return;
      mark(el);
      unmarkLater(el, 700);
    },
    true,
  );
  window.addEventListener(
    'mouseover',
    (e) => {
      const el = nearestScrollable(e.target as Node | null);
      if (el) mark(el);
    },
    true,
  );
  window.addEventListener(
    'mouseout',
    (e) => {
      if (!current || !(e.target instanceof Node) || !current.contains(e.target)) return;
      const to = e.relatedTarget as Node | null;
      if (to && current.contains(to)) return;
      const next = nearestScrollable(to);
      if (next && next !== current) mark(next);
      else unmarkLater(current, 500);
    },
    true,
  );
}

type TextField = HTMLInputElement | HTMLTextAreaElement;

function eligible(target: EventTarget | null): target is TextField {
  if (target instanceof HTMLTextAreaElement) return !target.hasAttribute('data-no-cap');
  if (!(target instanceof HTMLInputElement)) return false;
  const type = (target.getAttribute('type') ?? 'text').toLowerCase();
  return type === 'text' && !target.hasAttribute('data-no-cap');
}

/**
 * Replaces a field's text the way typing does: through the prototype's value
 * setter, which a framework's own per-element setter (React's value tracker)
 * does not see, followed by a bubbling `input` event, so a controlled
 * component receives the new text as an ordinary change.
 */
function setValueAsTyped(field: TextField, value: string): void {
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  const setter = Object.getOwnPropertyDescriptor(proto, 'value')?.set;
  if (setter) setter.call(field, value);
  else field.value = value;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

export function installAutoCapitalize(): void {
  // Fields remembered as empty (true) or not empty (false) when focus entered them.
  const wasEmpty = new WeakMap<TextField, boolean>();

  document.addEventListener(
    'focusin',
    (e) => {
      if (eligible(e.target)) wasEmpty.set(e.target, e.target.value === '');
    },
    true,
  );
  document.addEventListener(
    'input',
    (e) => {
      const field = e.target;
      if (!eligible(field)) return;
      if (wasEmpty.get(field) === false || field.value === '') return;
      wasEmpty.set(field, false);
      const value = field.value;
      const first = String.fromCodePoint(value.codePointAt(0)!);
      const capped = first.toLocaleUpperCase() + value.slice(first.length);
      if (capped === value) return;
      const caret = field.selectionStart ?? value.length;
      setValueAsTyped(field, capped);
      try {
        const at = Math.min(caret, capped.length);
        field.setSelectionRange(at, at);
      } catch {
        // Some fields refuse a caret position; the text is what matters.
      }
    },
    true,
  );
}
