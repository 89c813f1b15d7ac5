// The shop database's migration texts, taken from the host's own sources:
// a tiny program that links src/store/migrations.cpp prints them as JSON.
// The host build writes that JSON to build/generated/migrations.json, which
// is used when it is there; TAVRUNE_MIGRATIONS_JSON may name another file.
// Without either, the program is compiled here, under a name of this
// process's own, so that parallel test workers never run a half-written file.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import Sqlite from 'better-sqlite3';

export interface MigrationText {
  version: number;
  description: string;
  sql: string;
}

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '../..');
const sources = [
  join(repo, 'tools/dump_migrations.cpp'),
  join(repo, 'src/store/migrations.cpp'),
  join(repo, 'src/store/migrations.h'),
  join(repo, 'src/store/schema_sql.h'),
  join(repo, 'src/shell/sql/migration.h'),
];

let cached: MigrationText[] | undefined;

export function migrationTexts(): MigrationText[] {
  if (cached) return cached;
  const built = join(repo, 'build/generated/migrations.json');
  const given = process.env.TAVRUNE_MIGRATIONS_JSON ?? (existsSync(built) ? built : undefined);
  if (given) {
    cached = JSON.parse(readFileSync(given, 'utf8')) as MigrationText[];
    return cached;
  }
  const hash = createHash('sha256');
  for (const file of sources) hash.update(readFileSync(file));
  const dir = join(here, '../node_modules/.cache/tavrune-migrations');
  const out = join(dir, `${hash.digest('hex').slice(0, 16)}.json`);
  if (!existsSync(out)) {
    mkdirSync(dir, { recursive: true });
    const exe = join(dir, `dump_migrations-${process.pid}`);
    execFileSync('g++', ['-std=c++20', '-O0', `-I${join(repo, 'src')}`, sources[0], sources[1], '-o', exe], {
      stdio: 'inherit',
    });
    const tmp = `${out}.${process.pid}`;
    writeFileSync(tmp, execFileSync(exe, { encoding: 'utf8' }));
    renameSync(tmp, out);
  }
  cached = JSON.parse(readFileSync(out, 'utf8')) as MigrationText[];
  return cached;
}

/** A fresh in-memory database with every migration applied, foreign keys on. */
export function migratedDatabase(): Sqlite.Database {
  const db = new Sqlite(':memory:');
  db.pragma('foreign_keys = ON');
  for (const m of migrationTexts()) db.exec(m.sql);
  return db;
}
