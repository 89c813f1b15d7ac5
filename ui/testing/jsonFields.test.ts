import { isDeepStrictEqual } from 'node:util';
import { describe, expect, it } from 'vitest';
import { jsonFields } from './jsonFields';

// The fake shell's json_fields must read as the host's does, which reads as
// the page's JSON parser: each value as JSON.parse gives it from the whole
// text, none for a text that is not an array. The reports flow holds the
// host to the same cases.

const fields = ['quantity', 'article_id', 'unit_price', 'article_purchase_price'];
const TEXTS = [
  JSON.stringify([
    { description: 'Thé "vert"\n', quantity: 3, unit_price: 19.99, article_id: 1, article_purchase_price: 12.49 },
  ]),
  '[{"quantity":1E1,"unit_price":12.345678901234567,"article_id":-0},{"quantity":1,"unit_price":1e400}]',
  '[{"quantity":"2","unit_price":[5],"article_id":{"a":1,"a":2},"article_purchase_price":null}]',
  '[{"quantity":1,"quantity":4},{"quan\\u0074ity":2,"unit_price":"\\ud800"},{"x":{"quantity":9}}]',
  '[null,1,"x",[{"quantity":3}],{},true]',
  ' [ {"description":"caf\\u00e9","quantity" : 2} ]\n',
  '[]',
  '[{"quantity":1}',
  '{"quantity":1}',
  '[1,]',
  '\ufeff[1]',
  '[1]\u0000',
  '["a\tb"]',
  '[01]',
  '[1.]',
  '[-]',
  'lignes',
  '',
];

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
