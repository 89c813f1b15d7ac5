// Writes the TypeScript types of the shop database's tables from the host's
// own migrations: the union of the table names and each table's row, its
// columns typed from their SQL types and `| null` where the column may hold
// NULL. The output is committed as ui/data/store/schema.generated.ts, so that
// editors know the types without a build; a test fails when it is stale.
import type Sqlite from 'better-sqlite3';

interface ColumnInfo {
  name: string;
  type: string;
  notnull: number;
  pk: number;
}

/** The TypeScript type of a column's values by its declared SQL type, after SQLite's affinity rules. */
function valueType(declared: string): string {
  const t = declared.toUpperCase();
  if (t.includes('INT')) return 'number';
  if (t.includes('CHAR') || t.includes('CLOB') || t.includes('TEXT')) return 'string';
  if (t === '' || t.includes('BLOB')) return 'unknown';
  if (t.includes('REAL') || t.includes('FLOA') || t.includes('DOUB')) return 'number';
  return 'number | string';
}

/** An INTEGER PRIMARY KEY is the row id and never NULL; other columns are unless declared NOT NULL. */
function columnType(column: ColumnInfo, rowidAlias: boolean): string {
  const base = valueType(column.type);
  if (base === 'unknown') return base;
  const never = column.notnull === 1 || (rowidAlias && column.pk === 1);
  return never ? base : `${base} | null`;
}

const identifier = (name: string) => (/^[A-Za-z_$][\w$]*$/.test(name) ? name : JSON.stringify(name));

export function schemaTypesSource(db: Sqlite.Database): string {
  const tables = db
    .prepare(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
    )
    .all() as Array<{ name: string }>;
  const lines = [
    "// Generated from the host's migrations by ui/testing/schemaTypes.ts: do not edit.",
    '// After a schema change: npm run gen:schema (in ui/). A test fails while this is stale.',
    '',
    '/** Every table of the shop database and the row it holds. */',
    'export interface TableRows {',
  ];
  for (const { name } of tables) {
    const columns = db.prepare(`PRAGMA table_info("${name.replace(/"/g, '""')}")`).all() as ColumnInfo[];
    const keys = columns.filter((c) => c.pk > 0);
    const rowidAlias = keys.length === 1 && keys[0].type.toUpperCase() === 'INTEGER';
    lines.push(`  ${identifier(name)}: {`);
    for (const c of columns) lines.push(`    ${identifier(c.name)}: ${columnType(c, rowidAlias)};`);
    lines.push('  };');
  }
  lines.push(
    '}',
    '',
    '/** The name of a table of the shop database. */',
    'export type TableName = keyof TableRows;',
    '',
  );
  return lines.join('\n');
}
