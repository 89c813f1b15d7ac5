import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// scripts/run installs only each package's "dependencies" (npm ci
// --omit=dev) before building the program, so every package that the build
// or the shipped code loads must be listed there, not among the tests'
// "devDependencies". Tests, their helpers and the lint configuration are the
// tests' own.
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function buildFiles(dir: string, skip: (relative: string) => boolean, base = dir): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    const relative = path.relative(base, full);
    if (entry.name === 'node_modules' || skip(relative)) return [];
    if (entry.isDirectory()) return buildFiles(full, skip, base);
    return /\.(ts|tsx|js|css|html)$/.test(entry.name) ? [full] : [];
  });
}

// Static imports and re-exports (a statement starts its line), side-effect
// and dynamic imports, and style sheets' @import.
const importPattern =
  /^(?:import|export)\b[^;'"]*?\bfrom\s*['"]([^'"]+)['"]|^import\s*['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)|^@import\s+['"]([^'"]+)['"]/gm;

function packagesLoaded(file: string): string[] {
  const names: string[] = [];
  for (const match of readFileSync(file, 'utf8').matchAll(importPattern)) {
    const specifier = match[1] ?? match[2] ?? match[3] ?? match[4];
    if (/^(\.|\/|node:|virtual:)/.test(specifier)) continue;
    const parts = specifier.split('/');
    names.push(specifier.startsWith('@') ? parts.slice(0, 2).join('/') : parts[0]);
  }
  return names;
}

const projects = [
  {
    name: 'ui',
    skip: (relative: string) =>
      relative === 'testing' || relative === 'eslint.config.js' || /\.test\.tsx?$/.test(relative),
  },
  { name: 'consultation', skip: (relative: string) => /\.test\.ts$/.test(relative) },
];

describe('the program builds from the packages of npm ci --omit=dev', () => {
  it.each(projects)('$name loads no test package outside its tests', ({ name, skip }) => {
    const dir = path.join(repo, name);
    const manifest = JSON.parse(readFileSync(path.join(dir, 'package.json'), 'utf8')) as {
      dependencies?: Record<string, string>;
    };
    const listed = new Set(Object.keys(manifest.dependencies ?? {}));
    const files = buildFiles(dir, skip);
    expect(files.map((file) => path.relative(dir, file))).toContain('vite.config.ts');
    const missing = files.flatMap((file) =>
      packagesLoaded(file)
        .filter((pkg) => !listed.has(pkg))
        .map((pkg) => `${path.relative(dir, file)}: ${pkg}`),
    );
    expect(missing).toEqual([]);
  });
});
