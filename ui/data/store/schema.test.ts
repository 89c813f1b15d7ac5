import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { migratedDatabase } from '../../testing/migrations';
import { schemaTypesSource } from '../../testing/schemaTypes';

const generated = join(dirname(fileURLToPath(import.meta.url)), 'schema.generated.ts');

describe('schema types', () => {
  it('schema.generated.ts matches the host migrations (npm run gen:schema rewrites it)', () => {
    const expected = schemaTypesSource(migratedDatabase());
    if (process.env.UPDATE_SCHEMA_TYPES === '1') writeFileSync(generated, expected);
    expect(readFileSync(generated, 'utf8'), 'schema.generated.ts is stale: run `npm run gen:schema` in ui/').toBe(
      expected,
    );
  });

  it('types the columns from their SQL types, nullable unless NOT NULL or the row id', () => {
    const db = migratedDatabase();
    db.exec(`CREATE TABLE "t q" (id INTEGER PRIMARY KEY, n INTEGER NOT NULL, r REAL, s TEXT NOT NULL, v VARCHAR(3), b BLOB, x, d NUMERIC,
      "odd-name" TEXT); CREATE TABLE k (code TEXT PRIMARY KEY, n INT)`);
    const text = schemaTypesSource(db);
    expect(text).toContain(`  "t q": {
    id: number;
    n: number;
    r: number | null;
    s: string;
    v: string | null;
    b: unknown;
    x: unknown;
    d: number | string | null;
    "odd-name": string | null;
  };`);
    // A text primary key may hold NULL in SQLite.
    expect(text).toContain('  k: {\n    code: string | null;\n    n: number | null;\n  };');
    expect(text).not.toContain('sqlite_sequence');
  });
});
