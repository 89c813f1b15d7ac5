import { describe, expect, it } from 'vitest';
import {
  backupFileName,
  backupTables,
  exportText,
  importMessage,
  parseBackupText,
  snapshotOf,
  tablesToMerge,
  type BackupSnapshot,
} from './backup';

const NOT_BACKUP = "Ce fichier n'est pas un fichier de sauvegarde Ormatis valide.";

describe('the snapshot form', () => {
  it('holds app, format, exportedAt and data in that order, data in table order, no app_meta', () => {
    const rows = Object.fromEntries([...backupTables].reverse().map((t) => [t, []])) as unknown as Parameters<
      typeof snapshotOf
    >[0];
    const snapshot = snapshotOf(rows, new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 6)));
    expect(Object.keys(snapshot)).toEqual(['app', 'format', 'exportedAt', 'data']);
    expect(snapshot).toMatchObject({ app: 'tavrune-manager', format: 1, exportedAt: '2026-01-02T03:04:05.006Z' });
    expect(Object.keys(snapshot.data)).toEqual([...backupTables]);
    expect(backupTables).toHaveLength(26);
    expect(backupTables).not.toContain('app_meta');
    expect(exportText(snapshot)).toMatch(/^\{\n {2}"app": "tavrune-manager",\n {2}"format": 1,/);
  });
});

describe('backupFileName', () => {
  it.each([
    [new Date(2026, 0, 2, 3, 4, 5), 'ormatis-backup-20260102-030405.json'],
    [new Date(2025, 11, 31, 23, 59, 59), 'ormatis-backup-20251231-235959.json'],
    [new Date(2026, 6, 14, 0, 0, 0), 'ormatis-backup-20260714-000000.json'],
  ])('%s → %s (local time, 24 hours)', (now, name) => {
    expect(backupFileName(now)).toBe(name);
  });
});

describe('parseBackupText', () => {
  const text = (value: unknown) => JSON.stringify(value);
  it.each([
    ['no marker', text({ format: 1, data: { clients: [] } })],
    ['another marker', text({ app: 'tavrune-manager ', data: { clients: [] } })],
    ['a marker of another case', text({ app: 'Tavrune-Manager', data: { clients: [] } })],
    ['no data', text({ app: 'tavrune-manager', format: 1 })],
    ['data null', text({ app: 'tavrune-manager', data: null })],
    ['data 0', text({ app: 'tavrune-manager', data: 0 })],
    ['data false', text({ app: 'tavrune-manager', data: false })],
    ['data ""', text({ app: 'tavrune-manager', data: '' })],
    ['a list', text([{ app: 'tavrune-manager', data: {} }])],
    ['null', 'null'],
    ['a text', text('tavrune-manager')],
  ])('refuses %s with the import’s own text', (_, input) => {
    expect(() => parseBackupText(input)).toThrow(NOT_BACKUP);
  });

  it('accepts format 2 and an empty data object; the text is not the login’s', () => {
    expect(parseBackupText(text({ app: 'tavrune-manager', format: 2, data: {} })).format).toBe(2);
    expect(NOT_BACKUP).not.toBe("Ce fichier n'est pas une sauvegarde Ormatis valide.");
  });

  it('fails on text that is not JSON with the parser’s own error', () => {
    expect(() => parseBackupText('{"app": "tavrune-manager", "data": {')).toThrow(SyntaxError);
    expect(() => parseBackupText('')).toThrow(SyntaxError);
  });
});

describe('importMessage', () => {
  it.each([
    [{ added: 0, skipped: 0 }, 'Aucune donnée nouvelle à importer.'],
    [
      { added: 3, skipped: 0 },
      'Import terminé : 3 enregistrement(s) ajouté(s). Vos données existantes ont été conservées.',
    ],
    [
      { added: 0, skipped: 12 },
      'Import terminé : 12 déjà présent(s) ignoré(s). Vos données existantes ont été conservées.',
    ],
    [
      { added: 1500, skipped: 2 },
      'Import terminé : 1500 enregistrement(s) ajouté(s), 2 déjà présent(s) ignoré(s). Vos données existantes ont été conservées.',
    ],
  ])('%o → %s', (counts, message) => {
    expect(importMessage(counts)).toBe(message);
  });
});

describe('tablesToMerge', () => {
  const file = (data: unknown) => ({ app: 'tavrune-manager', format: 1, exportedAt: '', data }) as BackupSnapshot;

  it('reads only backed-up tables, in insertion order, and leaves out empty ones', () => {
    const data = JSON.parse(
      '{"clients":[{"id":1}],"app_meta":[{"key":"x"}],"__proto__":[{"id":9}],"suppliers":[{"id":2}],"quotes":[]}',
    );
    expect(tablesToMerge(file(data))).toEqual([
      ['suppliers', [{ id: 2 }]],
      ['clients', [{ id: 1 }]],
    ]);
    expect(tablesToMerge(file('text'))).toEqual([]);
  });

  it.each([
    [{ clients: {} }, "« clients » n'est pas une liste d'enregistrements."],
    [{ suppliers: [], cheques: 'x' }, "« cheques » n'est pas une liste d'enregistrements."],
    [{ clients: null }, "« clients » n'est pas une liste d'enregistrements."],
    [{ clients: [{ id: 1, name: { a: 1 } }] }, 'valeur invalide dans « clients », colonne « name ».'],
    [{ clients: [{ id: 1 }, { id: 2, products: [1, 2] }] }, 'valeur invalide dans « clients », colonne « products ».'],
  ])('refuses %o before anything is written', (data, message) => {
    expect(() => tablesToMerge(file(data))).toThrow(message);
  });
});
