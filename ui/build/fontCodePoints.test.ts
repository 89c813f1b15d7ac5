// @vitest-environment node
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { characterMap, glyphFor, trueTypeOf, withCodePointsAs } from './fontCodePoints';

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const packaged = async (file: string) => trueTypeOf(readFileSync(path.join(ui, 'node_modules', file)));

const NARROW_NBSP = 0x202f;
const THIN_SPACE = 0x2009;

/** The font's tables by tag, and whether every checksum (tables and whole file) holds. */
function tables(font: Uint8Array) {
  const v = new DataView(font.buffer, font.byteOffset, font.byteLength);
  const sum = (bytes: Uint8Array) => {
    const padded = new Uint8Array((bytes.length + 3) & ~3);
    padded.set(bytes);
    const p = new DataView(padded.buffer);
    let s = 0;
    for (let i = 0; i < padded.length; i += 4) s = (s + p.getUint32(i)) >>> 0;
    return s;
  };
  const byTag = new Map<string, Uint8Array>();
  let checksumsHold = sum(font) === 0xb1b0afba;
  for (let i = 0; i < v.getUint16(4); i++) {
    const record = 12 + 16 * i;
    const tag = String.fromCharCode(...font.subarray(record, record + 4));
    const offset = v.getUint32(record + 8);
    const data = font.slice(offset, offset + v.getUint32(record + 12));
    if (tag === 'head') new DataView(data.buffer).setUint32(8, 0);
    checksumsHold &&= offset % 4 === 0 && sum(data) === v.getUint32(record + 4);
    byTag.set(tag, data);
  }
  return { byTag, checksumsHold };
}

describe('withCodePointsAs', () => {
  // The sheet's four Arimo faces lack the narrow no-break space that French
  // amounts are grouped with; each has the thin space, of the same width.
  it.each(['400-normal', '400-italic', '700-normal', '700-italic'])(
    'gives Arimo %s the narrow no-break space, shown as its thin space, and changes nothing else',
    async (face) => {
      const font = await packaged(`@fontsource/arimo/files/arimo-latin-${face}.woff2`);
      expect(glyphFor(font, NARROW_NBSP)).toBeUndefined();

      const thin = glyphFor(font, THIN_SPACE);
      expect(thin).toBeDefined();
      const patched = withCodePointsAs(font, [[NARROW_NBSP, THIN_SPACE]]);

      expect(glyphFor(patched, NARROW_NBSP)).toBe(thin);
      const byCodePoint = (map: Map<number, number>) => [...map].sort((a, b) => a[0] - b[0]);
      expect(byCodePoint(characterMap(patched))).toEqual(
        byCodePoint(new Map([...characterMap(font), [NARROW_NBSP, thin!]])),
      );
      const before = tables(font);
      const after = tables(patched);
      expect(after.checksumsHold).toBe(true);
      expect([...after.byTag.keys()].sort()).toEqual([...before.byTag.keys()].sort());
      for (const [tag, data] of before.byTag) if (tag !== 'cmap') expect(after.byTag.get(tag), tag).toEqual(data);
      // The result is a font the same code reads again.
      expect(withCodePointsAs(patched, [[NARROW_NBSP, THIN_SPACE]])).toBe(patched);
    },
  );

  it('keeps a glyph the font has of its own, and says which glyph is missing', async () => {
    const font = await packaged('@fontsource/arimo/files/arimo-latin-400-normal.woff2');
    // The no-break space has its own glyph: nothing to do.
    expect(withCodePointsAs(font, [[0x00a0, 0x0020]])).toBe(font);
    // The Arabic face has no thin space to lend.
    const cairo = await packaged('@fontsource-variable/cairo/files/cairo-arabic-wght-normal.woff2');
    expect(() => withCodePointsAs(cairo, [[NARROW_NBSP, THIN_SPACE]])).toThrow(
      'the font has no glyph for U+2009 to show U+202F with',
    );
    expect(() => withCodePointsAs(new Uint8Array(64), [[NARROW_NBSP, THIN_SPACE]])).toThrow(
      'not a TrueType or OpenType font',
    );
  });

  it('refuses a character beyond U+FFFF in a font whose map stops there', async () => {
    const cairo = await packaged('@fontsource-variable/cairo/files/cairo-arabic-wght-normal.woff2');
    expect(() => withCodePointsAs(cairo, [[0xf0000, 0x20]])).toThrow('the font maps no character beyond U+FFFF');
    const patched = withCodePointsAs(cairo, [[0xe000, 0x20]]);
    expect(glyphFor(patched, 0xe000)).toBe(glyphFor(cairo, 0x20));
    expect(glyphFor(patched, 0x0627)).toBe(glyphFor(cairo, 0x0627));
    expect(tables(patched).checksumsHold).toBe(true);
  });
});

describe('trueTypeOf', () => {
  // The build writes the Arabic face and the sheet's faces one after the
  // other: each must stay the face it was when the next is decompressed.
  it('gives each face bytes of its own, whatever is decompressed after it', async () => {
    const cairo = await packaged('@fontsource-variable/cairo/files/cairo-arabic-wght-normal.woff2');
    const first = cairo.slice();
    const arimo = await packaged('@fontsource/arimo/files/arimo-latin-400-normal.woff2');
    expect(cairo).toEqual(first);
    expect(glyphFor(cairo, 0x0627)).toBeDefined();
    expect(glyphFor(arimo, 0x0627)).toBeUndefined();
  });
});
