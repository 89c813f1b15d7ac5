import { isDeepStrictEqual } from 'node:util';
import { describe, expect, it } from 'vitest';
import lineTexts from '../../tests/fixtures/line-texts.json';
import { jsonFields } from './jsonFields';

// The fake shell's json_fields must read as the host's does, which reads as
// the page's JSON parser: each value as JSON.parse gives it from the whole
// text, none for a text that is not an array. The reports flow holds the
// host to the same cases (tests/fixtures/line-texts.json).

const { fields, texts: TEXTS } = lineTexts;

describe('json_fields in the fake shell', () => {
  it.each(TEXTS)('%j reads as JSON.parse reads the whole text', (text) => {
    let whole: unknown;
    try {
      whole = JSON.parse(text);
    } catch {
      whole = undefined;
    }
    const got = jsonFields(text, ...fields);
    if (!Array.isArray(whole)) {
      expect(got).toBeNull();
      return;
    }
    const expected = whole
      .filter((e): e is Record<string, unknown> => e !== null && typeof e === 'object' && !Array.isArray(e))
      .map((e) => fields.map((f) => (Object.hasOwn(e, f) ? e[f] : null)));
    expect(isDeepStrictEqual(JSON.parse(got!), expected)).toBe(true);
  });

  it('gives none for a value that is not a text and refuses names that are not', () => {
    expect(jsonFields(5, 'quantity')).toBeNull();
    expect(jsonFields(null, 'quantity')).toBeNull();
    expect(() => jsonFields('[]', 1)).toThrow(/names must be texts/);
  });
});
