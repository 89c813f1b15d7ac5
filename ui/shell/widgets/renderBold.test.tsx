import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderBold, splitBold } from './renderBold';

describe('splitBold', () => {
  it.each([
    [
      'balanced',
      'À la **livraison**. Dès **livré**.',
      [
        ['À la ', false],
        ['livraison', true],
        ['. Dès ', false],
        ['livré', true],
        ['.', false],
      ],
    ],
    [
      'unmatched: the rest is bold',
      'avant **après tout',
      [
        ['avant ', false],
        ['après tout', true],
      ],
    ],
    ['empty', '', []],
    [
      'leading marker',
      '**Nom** : le nom',
      [
        ['Nom', true],
        [' : le nom', false],
      ],
    ],
    ['a lone marker', '**', []],
    ['no marker', 'texte simple', [['texte simple', false]]],
    [
      'a single star is text',
      '5 * 3 = **15**',
      [
        ['5 * 3 = ', false],
        ['15', true],
      ],
    ],
  ])('%s', (_name, text, expected) => {
    expect(splitBold(text).map((p) => [p.text, p.bold])).toEqual(expected);
  });
});

describe('renderBold', () => {
  it('gives text nodes and <strong> elements only, and markup in the text stays text', () => {
    const { container } = render(<p>{renderBold('<img src=x onerror=alert(1)> **<b>gras</b>** fin')}</p>);
    const p = container.querySelector('p')!;
    expect([...p.childNodes].map((n) => n.nodeName)).toEqual(['#text', 'STRONG', '#text']);
    expect(p.querySelector('strong')!.childNodes).toHaveLength(1);
    expect(p.querySelector('strong')!.textContent).toBe('<b>gras</b>');
    expect(p.querySelector('img, b')).toBeNull();
    expect(p.textContent).toBe('<img src=x onerror=alert(1)> <b>gras</b> fin');
  });
});
