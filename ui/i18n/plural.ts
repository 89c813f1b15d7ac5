/**
 * Texts whose words follow a count: `{n, plural, one {# heure} other {# heures}}`
 * picks the form for the count's plural category in the language
 * (`Intl.PluralRules`: zero, one, two, few, many, other; an exact `=N` form
 * wins over the category) and writes the count where the form has `#`.
 * Arabic needs all six categories; French and English need one and other.
 */

export type PluralForms = Map<string, string>;

/** One `{name, plural, …}` block of a text: where it lies and its forms by selector. */
export interface PluralBlock {
  name: string;
  start: number;
  end: number;
  forms: PluralForms;
}

const BLOCK_START = /\{(\w+),\s*plural,/g;
const SELECTOR = /^\s*(zero|one|two|few|many|other|=\d+)\s*\{/;

/**
 * The plural blocks of a text, in order. A block that is not well formed
 * (an unknown selector, an unclosed brace, no `other` form) is a fault of
 * the table and is reported as an error.
 */
export function pluralBlocks(text: string): PluralBlock[] {
  const blocks: PluralBlock[] = [];
  BLOCK_START.lastIndex = 0;
  let match: RegExpExecArray | null;
  while ((match = BLOCK_START.exec(text)) !== null) {
    const forms: PluralForms = new Map();
    let at = match.index + match[0].length;
    for (;;) {
      const rest = text.slice(at);
      const closing = /^\s*\}/.exec(rest);
      if (closing) {
        at += closing[0].length;
        break;
      }
      const selector = SELECTOR.exec(rest);
      if (!selector) throw new Error(`bad plural form in: ${text}`);
      const open = at + selector[0].length;
      let depth = 1;
      let i = open;
      for (; i < text.length && depth > 0; i++) {
        if (text[i] === '{') depth++;
        else if (text[i] === '}') depth--;
      }
      if (depth !== 0) throw new Error(`unclosed plural form in: ${text}`);
      forms.set(selector[1]!, text.slice(open, i - 1));
      at = i;
    }
    if (!forms.has('other')) throw new Error(`plural without an "other" form in: ${text}`);
    blocks.push({ name: match[1]!, start: match.index, end: at, forms });
    BLOCK_START.lastIndex = at;
  }
  return blocks;
}

/**
 * The count a value stands for: a number, or a formatted text such as
 * "1 234", "3,5" or a number wrapped in direction marks; NaN otherwise.
 */
function countOf(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value !== 'string') return Number.NaN;
  const plain = value.replace(/[\s\u00a0\u202f\u200e\u200f\u2066-\u2069]/g, '').replace(',', '.');
  return plain === '' ? Number.NaN : Number(plain);
}

const rules = new Map<string, Intl.PluralRules>();

/** The plural category of the count in the language; "other" for what is not a count. */
export function pluralCategory(lang: string, value: unknown): Intl.LDMLPluralRule {
  const count = countOf(value);
  if (!Number.isFinite(count)) return 'other';
  let rule = rules.get(lang);
  if (!rule) {
    rule = new Intl.PluralRules(lang);
    rules.set(lang, rule);
  }
  return rule.select(count);
}

/**
 * Replaces each plural block of `name` with the form chosen for `value`,
 * its `#` written as the value itself (already formatted by the caller).
 */
export function selectPlural(text: string, lang: string, name: string, value: unknown): string {
  const blocks = pluralBlocks(text).filter((b) => b.name === name);
  if (blocks.length === 0) return text;
  const count = countOf(value);
  const category = pluralCategory(lang, value);
  let out = '';
  let from = 0;
  for (const block of blocks) {
    const form = block.forms.get(`=${count}`) ?? block.forms.get(category) ?? block.forms.get('other')!;
    out += text.slice(from, block.start) + form.split('#').join(String(value));
    from = block.end;
  }
  return out + text.slice(from);
}
