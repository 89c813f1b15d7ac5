// The host's json_fields SQL function (src/shell/sql/json_fields.cpp) for
// the fake shell's database: the named members of a JSON array's objects,
// each written as it stands in the text, or none when the text is not one
// array of strict JSON. The same reading, step for step, over the text.

const SPACE = new Set([' ', '\t', '\n', '\r']);
const HEX = /^[0-9a-fA-F]{4}$/;
const ESCAPED: Record<string, string> = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' };

class Reader {
  i = 0;
  constructor(readonly s: string) {}

  done = () => this.i >= this.s.length;
  skipSpace() {
    while (this.i < this.s.length && SPACE.has(this.s[this.i])) this.i += 1;
  }
  take(c: string): boolean {
    this.skipSpace();
    if (this.s[this.i] !== c) return false;
    this.i += 1;
    return true;
  }

  /**
   * A string; with `name`, its text once escapes are read, as JSON.parse
   * reads it: UTF-16 units, so that a character escaped as its two
   * surrogates is the same name as the character written raw.
   */
  string(name?: { text: string }): boolean {
    if (this.s[this.i] !== '"') return false;
    this.i += 1;
    while (this.i < this.s.length) {
      const c = this.s[this.i++];
      if (c === '"') return true;
      if (c.charCodeAt(0) < 0x20) return false;
      if (c !== '\\') {
        if (name) name.text += c;
        continue;
      }
      const e = this.s[this.i++];
      if (e === 'u') {
        const hex = this.s.slice(this.i, this.i + 4);
        if (!HEX.test(hex)) return false;
        this.i += 4;
        if (name) name.text += String.fromCharCode(parseInt(hex, 16));
      } else if (e !== undefined && Object.hasOwn(ESCAPED, e)) {
        if (name) name.text += ESCAPED[e];
      } else {
        return false;
      }
    }
    return false;
  }

  number(): boolean {
    const digit = () => this.i < this.s.length && this.s[this.i] >= '0' && this.s[this.i] <= '9';
    const digits = () => {
      if (!digit()) return false;
      while (digit()) this.i += 1;
      return true;
    };
    if (this.s[this.i] === '-') this.i += 1;
    if (this.s[this.i] === '0') this.i += 1;
    else if (!digits()) return false;
    if (this.s[this.i] === '.') {
      this.i += 1;
      if (!digits()) return false;
    }
    if (this.s[this.i] === 'e' || this.s[this.i] === 'E') {
      this.i += 1;
      if (this.s[this.i] === '+' || this.s[this.i] === '-') this.i += 1;
      if (!digits()) return false;
    }
    return true;
  }

  memberName(name?: { text: string }): boolean {
    this.skipSpace();
    return this.string(name) && this.take(':');
  }

  value(): boolean {
    const open: string[] = [];
    for (;;) {
      this.skipSpace();
      if (this.done()) return false;
      const c = this.s[this.i];
      if (c === '[' || c === '{') {
        this.i += 1;
        this.skipSpace();
        const close = c === '[' ? ']' : '}';
        if (this.s[this.i] === close) {
          this.i += 1;
        } else {
          open.push(close);
          if (close === '}' && !this.memberName()) return false;
          continue;
        }
      } else if (c === '"') {
        if (!this.string()) return false;
      } else if (c === '-' || (c >= '0' && c <= '9')) {
        if (!this.number()) return false;
      } else {
        const word = ['true', 'false', 'null'].find((w) => this.s.startsWith(w, this.i));
        if (!word) return false;
        this.i += word.length;
      }
      for (;;) {
        if (open.length === 0) return true;
        this.skipSpace();
        if (this.done()) return false;
        if (this.s[this.i] === ',') {
          this.i += 1;
          if (open[open.length - 1] === '}' && !this.memberName()) return false;
          break;
        }
        if (this.s[this.i] !== open[open.length - 1]) return false;
        this.i += 1;
        open.pop();
      }
    }
  }
}

export function jsonFields(text: unknown, ...names: unknown[]): string | null {
  if (names.some((n) => typeof n !== 'string')) throw new Error('json_fields: the names must be texts');
  if (typeof text !== 'string') return null;
  const r = new Reader(text);
  const objects: string[] = [];
  if (!r.take('[')) return null;
  r.skipSpace();
  if (r.s[r.i] === ']') {
    r.i += 1;
  } else {
    for (;;) {
      r.skipSpace();
      if (r.done()) return null;
      if (r.s[r.i] !== '{') {
        if (!r.value()) return null;
      } else {
        r.i += 1;
        const values: Array<string | undefined> = names.map(() => undefined);
        r.skipSpace();
        if (r.s[r.i] === '}') {
          r.i += 1;
        } else {
          for (;;) {
            const name = { text: '' };
            if (!r.memberName(name)) return null;
            r.skipSpace();
            const start = r.i;
            if (!r.value()) return null;
            names.forEach((n, k) => n === name.text && (values[k] = text.slice(start, r.i)));
            if (r.take(',')) continue;
            if (r.take('}')) break;
            return null;
          }
        }
        objects.push(`[${values.map((v) => v ?? 'null').join(',')}]`);
      }
      if (r.take(',')) continue;
      if (r.take(']')) break;
      return null;
    }
  }
  r.skipSpace();
  return r.done() ? `[${objects.join(',')}]` : null;
}
