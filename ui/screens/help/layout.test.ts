import { describe, expect, it } from 'vitest';
import { layoutLinks, layoutParts, parseLayout } from './layout';

describe('parseLayout', () => {
  it('reads one-part answers, paragraphs, lists and links', () => {
    expect(parseLayout('a')).toEqual([{ kind: 'paragraph', pieces: [{ part: 'a' }] }]);
    expect(parseLayout('a1 / paragraph a2 + link /settings (common.settings) + a3')).toEqual([
      { kind: 'paragraph', pieces: [{ part: 'a1' }] },
      {
        kind: 'paragraph',
        pieces: [{ part: 'a2' }, { link: '/settings', labelKey: 'common.settings' }, { part: 'a3' }],
      },
    ]);
    expect(parseLayout('a1 / bullets li1; li2 / paragraph a2')).toEqual([
      { kind: 'paragraph', pieces: [{ part: 'a1' }] },
      { kind: 'bullets', items: [[{ part: 'li1' }], [{ part: 'li2' }]] },
      { kind: 'paragraph', pieces: [{ part: 'a2' }] },
    ]);
  });

  it('takes the root route "/" as a route, not as a block separator', () => {
    const blocks = parseLayout('a1 + link / (nav.dashboard) + a2 / bullets li1');
    expect(blocks[0]).toEqual({
      kind: 'paragraph',
      pieces: [{ part: 'a1' }, { link: '/', labelKey: 'nav.dashboard' }, { part: 'a2' }],
    });
    expect(blocks[1]).toEqual({ kind: 'bullets', items: [[{ part: 'li1' }]] });
  });

  it('keeps links inside numbered list items', () => {
    const blocks = parseLayout(
      'a1 / numbered list li1 + link /products (nav.products) + li2; li3 + link /cart (nav.cart) + li4; li5',
    );
    expect(blocks[1]).toEqual({
      kind: 'numbered',
      items: [
        [{ part: 'li1' }, { link: '/products', labelKey: 'nav.products' }, { part: 'li2' }],
        [{ part: 'li3' }, { link: '/cart', labelKey: 'nav.cart' }, { part: 'li4' }],
        [{ part: 'li5' }],
      ],
    });
    expect(layoutParts(blocks)).toEqual(['a1', 'li1', 'li2', 'li3', 'li4', 'li5']);
    expect(layoutLinks(blocks).map((l) => l.link)).toEqual(['/products', '/cart']);
  });

  it.each([
    ['', 'unexpected end'],
    ['a1 +', 'unexpected end'],
    ['a1 / ', 'unexpected end'],
    ['a1 a2', '"/" expected'],
    ['q', 'unknown piece "q"'],
    ['a1 + link settings (common.settings)', 'a route expected'],
    ['a1 + link /settings common.settings', 'a message key in brackets expected'],
    ['numbered li1', '"list" expected'],
  ])('refuses the malformed layout %j', (layout, message) => {
    expect(() => parseLayout(layout)).toThrow(message);
  });
});
