// The backup file: one JSON object carrying every backed-up table's rows as
// they are stored, written by the export and the automatic backup and merged
// back by the import. This module holds its form and the merge; reading the
// database, the dialogs and the file commands live with their callers.
import type { Tx } from '../store/transaction';
import type { RowInput, TableName } from '../store/types';

/** The value of `app` that marks a file as one of this program's backups. */
export const BACKUP_APP = 'tavrune-manager';
export const BACKUP_FORMAT = 1;

/**
 * The backed-up tables, each after the tables its rows refer to: the import
 * inserts in this order and the database checks every reference. `app_meta`
 * is the database's own bookkeeping and stays out.
 */
export const backupTables = [
  'suppliers',
  'inventory_items',
  'clients',
  'client_payments',
  'cheques',
  'cheque_payments',
  'delivery_notes',
  'delivery_note_meta',
  'delivery_note_remise',
  'invoices',
  'invoice_note',
  'invoice_remise',
  'invoice_meta',
  'quotes',
  'quote_meta',
  'quote_remise',
  'stock_movements',
  'stock_alerts',
  'client_extra',
  'client_payment_methods',
  'business_info',
  'business_extra',
  'business_tva',
  'business_logo',
  'company_info',
  'auth_settings',
] as const satisfies readonly TableName[];

export type BackupTable = (typeof backupTables)[number];

export interface BackupSnapshot {
  app: string;
  format: number;
  exportedAt: string;
  data: Partial<Record<BackupTable, Array<Record<string, unknown>>>>;
}

export interface MergeResult {
  added: number;
  skipped: number;
}

/** The fixed French texts of the backup operations, shown in every language. */
export const BACKUP_TEXTS = {
  exportTitle: 'Exporter les données',
  importTitle: 'Importer des données',
  exportCancelled: 'Export annulé.',
  importCancelled: 'Import annulé.',
  exported: 'Données exportées : ',
  exportError: "Erreur lors de l'export : ",
  importError: "Erreur lors de l'import : ",
  notBackup: "Ce fichier n'est pas un fichier de sauvegarde Ormatis valide.",
  nothingNew: 'Aucune donnée nouvelle à importer.',
} as const;

export const BACKUP_FILTERS = [{ name: 'JSON', extensions: ['json'] }];

/** The snapshot of the rows read from each table, members in the file's order. */
export function snapshotOf(rows: Record<BackupTable, Array<Record<string, unknown>>>, builtAt: Date): BackupSnapshot {
  const data: BackupSnapshot['data'] = {};
  for (const table of backupTables) data[table] = rows[table];
  return { app: BACKUP_APP, format: BACKUP_FORMAT, exportedAt: builtAt.toISOString(), data };
}

/** The export's text: the snapshot indented by two spaces. */
export function exportText(snapshot: BackupSnapshot): string {
  return JSON.stringify(snapshot, null, 2);
}

/** The arguments of the host's `export_backup_file`, which reads the tables and writes the file itself. */
export interface ExportFileRequest {
  path: string;
  app: string;
  format: number;
  exportedAt: string;
  tables: BackupTable[];
}

/**
 * What the host needs to write the export of the snapshot built at
 * `builtAt` to `path`: the same members, tables and text as `exportText`
 * of `snapshotOf` the tables' full reads, without the rows travelling to
 * the page and back.
 */
export function exportFileRequest(path: string, builtAt: Date): ExportFileRequest {
  return { path, app: BACKUP_APP, format: BACKUP_FORMAT, exportedAt: builtAt.toISOString(), tables: [...backupTables] };
}

const pad = (n: number) => String(n).padStart(2, '0');

/** "ormatis-backup-YYYYMMDD-HHMMSS.json" in local time. */
export function backupFileName(now: Date = new Date()): string {
  const date = `${now.getFullYear()}${pad(now.getMonth() + 1)}${pad(now.getDate())}`;
  const time = `${pad(now.getHours())}${pad(now.getMinutes())}${pad(now.getSeconds())}`;
  return `ormatis-backup-${date}-${time}.json`;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * The snapshot in a backup file's text. A text that is not JSON fails with
 * the parser's message; a value without the marker or without `data` fails
 * with the import's own text. `format` plays no part.
 */
export function parseBackupText(text: string): BackupSnapshot {
  const value: unknown = JSON.parse(text);
  if (!isObject(value) || value.app !== BACKUP_APP || !value.data) throw new Error(BACKUP_TEXTS.notBackup);
  return value as unknown as BackupSnapshot;
}

/** The import's outcome in words, from the counts that are not 0. */
export function importMessage({ added, skipped }: MergeResult): string {
  const parts: string[] = [];
  if (added > 0) parts.push(`${added} enregistrement(s) ajouté(s)`);
  if (skipped > 0) parts.push(`${skipped} déjà présent(s) ignoré(s)`);
  if (parts.length === 0) return BACKUP_TEXTS.nothingNew;
  return `Import terminé : ${parts.join(', ')}. Vos données existantes ont été conservées.`;
}

/**
 * The tables of the snapshot to merge, in insertion order, each with its
 * elements. The whole file is checked before anything is written: a table
 * that is not a list, or a row value that is an object or a list (the
 * database would keep it as JSON text, not as the value it was), refuses
 * the file. Members that name no backed-up table are never read.
 */
export function tablesToMerge(snapshot: BackupSnapshot): Array<[BackupTable, unknown[]]> {
  const data: unknown = snapshot.data;
  const found: Array<[BackupTable, unknown[]]> = [];
  if (!isObject(data)) return found;
  for (const table of backupTables) {
    if (!Object.hasOwn(data, table)) continue;
    const rows = data[table];
    if (rows === undefined) continue;
    if (!Array.isArray(rows)) throw new Error(`« ${table} » n'est pas une liste d'enregistrements.`);
    for (const row of rows) {
      if (!isObject(row)) continue;
      // A parsed file's rows are plain objects: their own keys are all of them.
      for (const column in row) {
        const value = row[column];
        if (typeof value === 'object' && value !== null) {
          throw new Error(`valeur invalide dans « ${table} », colonne « ${column} ».`);
        }
      }
    }
    if (rows.length > 0) found.push([table, rows]);
  }
  return found;
}

/** The row's key as a number, or null when the database is to give it one (no id, a null id). */
function keyOf(row: Record<string, unknown>): number | null {
  if (row.id === undefined || row.id === null) return null;
  return Number(row.id);
}

/**
 * Merges a backup's rows into the stored ones, inside the caller's unit:
 * every row keeps its id, so the file's references stay valid; a row whose
 * id is already stored (or came earlier in the file) is left out and counted
 * as skipped, so existing data always wins. Elements that are not row
 * objects are passed over. The first failing insert fails the unit, and the
 * unit keeps none of the file's rows. Counts no change: an import is not an
 * edit for the automatic backup.
 */
export async function mergeImportOn(tx: Tx, snapshot: BackupSnapshot): Promise<MergeResult> {
  const tables = tablesToMerge(snapshot);
  let added = 0;
  let skipped = 0;
  for (const [table, rows] of tables) {
    // The ids only: the stored rows' content plays no part.
    const present = new Set((await tx.listColumns(table, ['id'])).map((r) => Number(r.id)));
    const toInsert: Array<RowInput<typeof table>> = [];
    for (const row of rows) {
      if (!isObject(row)) continue;
      const id = keyOf(row);
      if (id !== null && present.has(id)) {
        skipped += 1;
        continue;
      }
      toInsert.push(row as RowInput<typeof table>);
      added += 1;
      if (id !== null) present.add(id);
    }
    // Rows of one table refer only to earlier tables: all of them go in,
    // many to a statement, before the next table's.
    await tx.insertRows(table, toInsert);
  }
  return { added, skipped };
}
