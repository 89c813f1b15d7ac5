import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../../i18n/I18nProvider';
import { Field } from './Field';
import { SearchableSelect } from './SearchableSelect';
import { SearchField } from './SearchField';

// A typed value keeps its own direction in every language: an e-mail, a
// phone or an amount in an Arabic form, Arabic text in a French one. The
// browser resolves it from the value of a field marked dir="auto"; the base
// style keeps such a field aligned to the language's start.

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('the shared fields resolve their direction from the value', () => {
  it('Field, SearchField and the filter of SearchableSelect carry dir="auto"; a caller may still fix it', () => {
    render(
      <I18nProvider>
        <Field label="Capital" name="capital" defaultValue="2 000 000 Dhs" />
        <Field label="Code" name="code" dir="ltr" defaultValue="A-12" />
        <SearchField label="Chercher" value="" onChange={() => {}} />
        <SearchableSelect name="client" options={[{ value: 1, label: 'أمينة' }]} emptyLabel="—" />
      </I18nProvider>,
    );
    fireEvent.click(document.querySelector('button[aria-haspopup]')!);
    expect(screen.getByLabelText('Capital').getAttribute('dir')).toBe('auto');
    expect(screen.getByLabelText('Code').getAttribute('dir')).toBe('ltr');
    expect(screen.getByLabelText('Chercher').getAttribute('dir')).toBe('auto');
    expect(screen.getByLabelText('Rechercher').getAttribute('dir')).toBe('auto');
  });
});

// Every text field a screen draws itself, outside the shared widgets.
const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.name === 'node_modules' || entry.name === 'testing') return [];
    if (entry.isDirectory()) return sources(full);
    return /\.tsx$/.test(entry.name) && !/\.test\.tsx$/.test(entry.name) ? [full] : [];
  });
}

/** The opening tags `<input …>` and `<textarea …>` of a JSX source, attributes whole (braces counted). */
function fieldTags(source: string): string[] {
  const tags: string[] = [];
  for (const match of source.matchAll(/<(input|textarea)\b/g)) {
    let depth = 0;
    let i = match.index + match[0].length;
    for (; i < source.length; i++) {
      const c = source[i];
      if (c === '{') depth++;
      else if (c === '}') depth--;
      else if (c === '>' && depth === 0) break;
    }
    tags.push(source.slice(match.index, i + 1));
  }
  return tags;
}

/** Fields that hold no typed text: no direction to resolve. */
const NO_TEXT = /\btype="(hidden|checkbox|radio|file)"/;

describe('every text field of the interface', () => {
  it('is marked with a direction (dir="auto" unless the caller fixes one)', () => {
    const unmarked = sources(ui).flatMap((file) =>
      fieldTags(readFileSync(file, 'utf8'))
        .filter((tag) => !NO_TEXT.test(tag) && !/\bdir=/.test(tag))
        .map((tag) => `${path.relative(ui, file)}: ${tag.replace(/\s+/g, ' ').slice(0, 80)}`),
    );
    expect(unmarked).toEqual([]);
    // The scan sees the fields: the business screen's payment terms among them.
    const business = readFileSync(path.join(ui, 'screens/business-info/BusinessInfo.tsx'), 'utf8');
    expect(fieldTags(business).some((tag) => tag.startsWith('<textarea') && tag.includes('dir="auto"'))).toBe(true);
  });
});
