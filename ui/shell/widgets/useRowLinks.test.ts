import { describe, expect, it } from 'vitest';
import { routedPath, type RowAnchor, type RowClick } from './useRowLinks';

const plain: RowClick = {
  button: 0,
  defaultPrevented: false,
  metaKey: false,
  altKey: false,
  ctrlKey: false,
  shiftKey: false,
};
const link = (href: string | null, more: Partial<RowAnchor> = {}): RowAnchor => ({
  href,
  target: null,
  download: false,
  ...more,
});

describe('routedPath', () => {
  it.each([
    { case: 'a plain click on an in-app link', click: plain, anchor: link('#/invoices/12'), expected: '/invoices/12' },
    {
      case: 'a path with a query',
      click: plain,
      anchor: link('#/invoices/new?note=4'),
      expected: '/invoices/new?note=4',
    },
    {
      case: 'a link to this frame',
      click: plain,
      anchor: link('#/quotes/3', { target: '_self' }),
      expected: '/quotes/3',
    },
    { case: 'no link under the click', click: plain, anchor: null, expected: null },
    { case: 'a link without address', click: plain, anchor: link(null), expected: null },
    { case: 'another button', click: { ...plain, button: 1 }, anchor: link('#/invoices/12'), expected: null },
    { case: 'ctrl held', click: { ...plain, ctrlKey: true }, anchor: link('#/invoices/12'), expected: null },
    { case: 'meta held', click: { ...plain, metaKey: true }, anchor: link('#/invoices/12'), expected: null },
    { case: 'shift held', click: { ...plain, shiftKey: true }, anchor: link('#/invoices/12'), expected: null },
    { case: 'alt held', click: { ...plain, altKey: true }, anchor: link('#/invoices/12'), expected: null },
    { case: 'already handled', click: { ...plain, defaultPrevented: true }, anchor: link('#/a'), expected: null },
    { case: 'another frame', click: plain, anchor: link('#/invoices/12', { target: '_blank' }), expected: null },
    { case: 'a download', click: plain, anchor: link('#/invoices/12', { download: true }), expected: null },
    { case: 'an outside address', click: plain, anchor: link('https://shop.ma/invoices'), expected: null },
    { case: 'an anchor in the page', click: plain, anchor: link('#top'), expected: null },
  ])('$case', ({ click, anchor, expected }) => {
    expect(routedPath(click, anchor, '#')).toBe(expected);
  });

  it('takes the prefix the router puts before its paths', () => {
    expect(routedPath(plain, link('/app#/clients/2'), '/app#')).toBe('/clients/2');
    expect(routedPath(plain, link('#/clients/2'), '/app#')).toBeNull();
  });
});
