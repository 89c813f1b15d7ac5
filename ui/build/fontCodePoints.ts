// Reading and extending the character map of a TrueType or OpenType font
// (an uncompressed sfnt file), for the build: a face that lacks a character
// can be given it by mapping the character to a glyph the face already has.

import { decompress } from 'wawoff2';

/**
 * A WOFF2 file as TrueType, in bytes of its own. The decompressor hands back
 * a view of its working memory, which its next call writes over: a face kept
 * as it comes would turn into the next one decompressed.
 */
export async function trueTypeOf(woff2: Uint8Array): Promise<Uint8Array> {
  return Uint8Array.from(await decompress(woff2));
}

interface Table {
  tag: string;
  data: Uint8Array;
}

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

function readTables(font: Uint8Array): { version: number; tables: Table[] } {
  const v = view(font);
  const version = v.getUint32(0);
  if (version !== 0x00010000 && version !== 0x4f54544f && version !== 0x74727565) {
    throw new Error('not a TrueType or OpenType font');
  }
  const count = v.getUint16(4);
  const tables: Table[] = [];
  for (let i = 0; i < count; i++) {
    const record = 12 + 16 * i;
    const tag = String.fromCharCode(...font.subarray(record, record + 4));
    const offset = v.getUint32(record + 8);
    const length = v.getUint32(record + 12);
    if (offset + length > font.length) throw new Error(`the font's ${tag} table runs past its end`);
    tables.push({ tag, data: font.subarray(offset, offset + length) });
  }
  return { version, tables };
}

/** A character map subtable of format 4 (Unicode BMP) or 12 (all of Unicode): code point → glyph. */
function readSubtable(table: Uint8Array, at: number): Map<number, number> | undefined {
  const v = view(table);
  const format = v.getUint16(at);
  const map = new Map<number, number>();
  if (format === 4) {
    const segments = v.getUint16(at + 6) / 2;
    const ends = at + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const rangeOffsets = deltas + 2 * segments;
    for (let s = 0; s < segments; s++) {
      const end = v.getUint16(ends + 2 * s);
      const start = v.getUint16(starts + 2 * s);
      const delta = v.getUint16(deltas + 2 * s);
      const rangeOffset = v.getUint16(rangeOffsets + 2 * s);
      for (let cp = start; cp <= end && cp !== 0xffff; cp++) {
        let glyph = cp;
        if (rangeOffset !== 0) {
          glyph = v.getUint16(rangeOffsets + 2 * s + rangeOffset + 2 * (cp - start));
          if (glyph === 0) continue;
        }
        glyph = (glyph + delta) & 0xffff;
        if (glyph !== 0) map.set(cp, glyph);
      }
    }
    return map;
  }
  if (format === 12) {
    const groups = v.getUint32(at + 12);
    for (let g = 0; g < groups; g++) {
      const group = at + 16 + 12 * g;
      const start = v.getUint32(group);
      const end = v.getUint32(group + 4);
      const first = v.getUint32(group + 8);
      for (let cp = start; cp <= end; cp++) map.set(cp, first + cp - start);
    }
    return map;
  }
  return undefined;
}

interface Encoding {
  platform: number;
  encoding: number;
  offset: number;
}

function encodings(cmap: Uint8Array): Encoding[] {
  const v = view(cmap);
  return Array.from({ length: v.getUint16(2) }, (_, i) => ({
    platform: v.getUint16(4 + 8 * i),
    encoding: v.getUint16(6 + 8 * i),
    offset: v.getUint32(8 + 8 * i),
  }));
}

/** A subtable keyed by Unicode code points: any of the Unicode platform, or Windows' BMP and full maps. */
const isUnicode = ({ platform, encoding }: Encoding) =>
  platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));

/** The font's Unicode character map, merged from its format 4 and format 12 subtables. */
function unicodeMap(cmap: Uint8Array): Map<number, number> {
  const merged = new Map<number, number>();
  for (const { offset } of encodings(cmap).filter(isUnicode)) {
    for (const [cp, glyph] of readSubtable(cmap, offset) ?? []) if (!merged.has(cp)) merged.set(cp, glyph);
  }
  return merged;
}

/** Runs of code points whose glyphs follow each other: [first code point, last code point, first glyph]. */
function runs(entries: Array<[number, number]>): Array<[number, number, number]> {
  const out: Array<[number, number, number]> = [];
  for (const [cp, glyph] of entries) {
    const last = out.at(-1);
    if (last && cp === last[1] + 1 && glyph === last[2] + cp - last[0]) last[1] = cp;
    else out.push([cp, cp, glyph]);
  }
  return out;
}

function format4(map: Map<number, number>): Uint8Array {
  const entries = [...map].filter(([cp]) => cp < 0xffff).sort((a, b) => a[0] - b[0]);
  const segments = [...runs(entries), [0xffff, 0xffff, 0] as [number, number, number]];
  const n = segments.length;
  const length = 16 + 8 * n;
  if (length > 0xffff) throw new Error('too many characters for a format 4 character map');
  const bytes = new Uint8Array(length);
  const v = view(bytes);
  const searchRange = 2 * 2 ** Math.floor(Math.log2(n));
  v.setUint16(0, 4);
  v.setUint16(2, length);
  v.setUint16(6, 2 * n);
  v.setUint16(8, searchRange);
  v.setUint16(10, Math.log2(searchRange / 2));
  v.setUint16(12, 2 * n - searchRange);
  segments.forEach(([start, end, glyph], s) => {
    v.setUint16(14 + 2 * s, end);
    v.setUint16(16 + 2 * n + 2 * s, start);
    // The last segment maps 0xFFFF to glyph 0, as the format asks.
    v.setUint16(16 + 4 * n + 2 * s, start === 0xffff ? 1 : (glyph - start) & 0xffff);
  });
  return bytes;
}

function format12(map: Map<number, number>): Uint8Array {
  const groups = runs([...map].sort((a, b) => a[0] - b[0]));
  const bytes = new Uint8Array(16 + 12 * groups.length);
  const v = view(bytes);
  v.setUint16(0, 12);
  v.setUint32(4, bytes.length);
  v.setUint32(12, groups.length);
  groups.forEach(([start, end, glyph], g) => {
    v.setUint32(16 + 12 * g, start);
    v.setUint32(20 + 12 * g, end);
    v.setUint32(24 + 12 * g, glyph);
  });
  return bytes;
}

/**
 * The cmap table with every Unicode subtable of format 4 or 12 written afresh
 * from `map`; any other subtable (a Macintosh or symbol map, variation
 * sequences) is kept as it was.
 */
function cmapWith(cmap: Uint8Array, map: Map<number, number>): Uint8Array {
  const records = encodings(cmap);
  const formatAt = (offset: number) => view(cmap).getUint16(offset);
  const kept = new Map<number, Uint8Array>();
  const parts: Array<{ platform: number; encoding: number; data: Uint8Array }> = [];
  let bmp: Uint8Array | undefined;
  let full: Uint8Array | undefined;
  for (const record of records) {
    const format = formatAt(record.offset);
    let data: Uint8Array;
    if (format === 4 && isUnicode(record)) data = bmp ??= format4(map);
    else if (format === 12 && isUnicode(record)) data = full ??= format12(map);
    else {
      const length =
        format === 14 || format >= 8
          ? view(cmap).getUint32(record.offset + (format === 14 ? 2 : 4))
          : view(cmap).getUint16(record.offset + 2);
      if (!kept.has(record.offset)) kept.set(record.offset, cmap.slice(record.offset, record.offset + length));
      data = kept.get(record.offset)!;
    }
    parts.push({ platform: record.platform, encoding: record.encoding, data });
  }
  if (!full && [...map.keys()].some((cp) => cp > 0xffff)) {
    throw new Error('the font maps no character beyond U+FFFF');
  }
  parts.sort((a, b) => a.platform - b.platform || a.encoding - b.encoding);
  const unique = [...new Set(parts.map((p) => p.data))];
  const header = 4 + 8 * parts.length;
  const offsets = new Map<Uint8Array, number>();
  let at = header;
  for (const data of unique) {
    offsets.set(data, at);
    at += data.length;
  }
  const out = new Uint8Array(at);
  const v = view(out);
  v.setUint16(2, parts.length);
  parts.forEach(({ platform, encoding, data }, i) => {
    v.setUint16(4 + 8 * i, platform);
    v.setUint16(6 + 8 * i, encoding);
    v.setUint32(8 + 8 * i, offsets.get(data)!);
  });
  for (const data of unique) out.set(data, offsets.get(data)!);
  return out;
}

function checksum(bytes: Uint8Array): number {
  const padded = new Uint8Array((bytes.length + 3) & ~3);
  padded.set(bytes);
  const v = view(padded);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + v.getUint32(i)) >>> 0;
  return sum;
}

/** The font file made anew from its tables, with its table directory and checksums. */
function writeFont(version: number, tables: Table[]): Uint8Array {
  const sorted = [...tables].sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
  const n = sorted.length;
  let at = 12 + 16 * n;
  const offsets = sorted.map(({ data }) => {
    const offset = at;
    at += (data.length + 3) & ~3;
    return offset;
  });
  const out = new Uint8Array(at);
  const v = view(out);
  const searchRange = 16 * 2 ** Math.floor(Math.log2(n));
  v.setUint32(0, version);
  v.setUint16(4, n);
  v.setUint16(6, searchRange);
  v.setUint16(8, Math.log2(searchRange / 16));
  v.setUint16(10, 16 * n - searchRange);
  let head = -1;
  sorted.forEach(({ tag, data }, i) => {
    const record = 12 + 16 * i;
    for (let c = 0; c < 4; c++) out[record + c] = tag.charCodeAt(c);
    out.set(data, offsets[i]);
    // The head table's own checksum is taken with its adjustment at 0.
    if (tag === 'head') {
      head = offsets[i];
      v.setUint32(head + 8, 0);
    }
    v.setUint32(record + 4, checksum(out.subarray(offsets[i], offsets[i] + data.length)));
    v.setUint32(record + 8, offsets[i]);
    v.setUint32(record + 12, data.length);
  });
  if (head >= 0) v.setUint32(head + 8, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}

/** The font's Unicode character map: code point → glyph. */
export function characterMap(font: Uint8Array): Map<number, number> {
  const cmap = readTables(font).tables.find((t) => t.tag === 'cmap');
  if (!cmap) throw new Error('the font has no character map');
  return unicodeMap(cmap.data);
}

/** The glyph that the font shows for a code point, or undefined when it has none. */
export function glyphFor(font: Uint8Array, codePoint: number): number | undefined {
  return characterMap(font).get(codePoint);
}

/**
 * The font with each code point of `aliases` shown with the glyph of the code
 * point it is paired with, where the font has no glyph of its own for it;
 * every other table is unchanged. Fails when the font lacks the code point
 * whose glyph is to be shared.
 */
export function withCodePointsAs(font: Uint8Array, aliases: ReadonlyArray<[number, number]>): Uint8Array {
  const { version, tables } = readTables(font);
  const cmap = tables.find((t) => t.tag === 'cmap');
  if (!cmap) throw new Error('the font has no character map');
  const map = unicodeMap(cmap.data);
  let added = false;
  for (const [codePoint, sameAs] of aliases) {
    if (map.has(codePoint)) continue;
    const glyph = map.get(sameAs);
    const hex = (cp: number) => `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;
    if (glyph === undefined) throw new Error(`the font has no glyph for ${hex(sameAs)} to show ${hex(codePoint)} with`);
    map.set(codePoint, glyph);
    added = true;
  }
  if (!added) return font;
  return writeFont(
    version,
    tables.map((t) => (t.tag === 'cmap' ? { tag: 'cmap', data: cmapWith(cmap.data, map) } : t)),
  );
}
