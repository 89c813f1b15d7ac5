import type { Tx } from '../store/transaction';
import type { RowInput, RowOf, TableName } from '../store/types';
import {
  DOCUMENT_KINDS,
  documentMetaFields,
  nextDocumentNumber,
  type ClientSnapshot,
  type CompanySnapshot,
  type DocumentKind,
  type Remise,
} from './documents';
import { toNumber } from './numbers';
import { upsertByForeignKeyOn } from './upsert';

// Saving a document as one unit: the header, then its meta row and its
// discount row, so that a failure leaves no bare header for a retry to
// duplicate. On the caller's transaction, an editor adds its own writes to
// the same unit (a stock deduction, the delivery note it invoices).

type Kinds = typeof DOCUMENT_KINDS;
export type HeaderTable<K extends DocumentKind> = Kinds[K]['table'];
type NumberColumn<K extends DocumentKind> = Kinds[K]['numberColumn'];

/** The header's fields but its number: client, dates, status, `line_items`, `total_amount`… */
export type DocumentHeaderFields<K extends DocumentKind> = Omit<RowInput<HeaderTable<K>>, 'id' | NumberColumn<K>>;

export interface DocumentNumbering {
  /** The number field's text when saving: stored as typed, even when another document has it. */
  number: string;
  /**
   * The proposal the screen showed (`nextDocumentNumber` when it opened).
   * When the number is still that proposal and a stored document of the kind
   * took it meanwhile, the next free proposal is stored instead.
   */
  proposedNumber?: string | null;
  /** The clock of that next proposal's year; now by default. */
  now?: Date;
}

export interface DocumentSave<K extends DocumentKind> extends DocumentNumbering {
  kind: K;
  header: DocumentHeaderFields<K>;
  /** The editor's VAT rate, kept in the company snapshot. */
  vatRate: unknown;
  /** The discount as `computeRemise` gives it. */
  remise: Remise;
}

/** The identities copied into the meta row, built before the unit; {} when a read failed. */
export interface DocumentSnapshots {
  company: CompanySnapshot | Record<string, never>;
  client: ClientSnapshot | Record<string, never>;
}

/**
 * Creates the header row with its number (see `DocumentNumbering`); the
 * stored row, so that the screen shows the number really stored. The
 * checkout, whose notes have no meta or discount row, uses this alone.
 */
export async function insertDocumentHeaderOn<K extends DocumentKind>(
  tx: Tx,
  kind: K,
  header: DocumentHeaderFields<K>,
  numbering: DocumentNumbering,
): Promise<RowOf<HeaderTable<K>>> {
  const { table, numberColumn, prefix } = DOCUMENT_KINDS[kind];
  let number = numbering.number;
  if (
    numbering.proposedNumber !== null &&
    numbering.proposedNumber !== undefined &&
    number === numbering.proposedNumber
  ) {
    // Only the documents of that number are read; the whole table only when it is taken.
    // The kind is known only when called: its number column is a column of its table.
    const listWhere = tx.listWhere as (
      table: TableName,
      column: string,
      values: readonly unknown[],
    ) => Promise<Array<Record<string, unknown>>>;
    const same = await listWhere(table, numberColumn, [number]);
    if (same.some((row) => row[numberColumn] === number)) {
      const rows = (await tx.list(table)) as Array<Record<string, unknown>>;
      number = nextDocumentNumber(prefix, rows, numbering.now);
    }
  }
  const fields: Record<string, unknown> = { [numberColumn]: number, ...header };
  fields[numberColumn] = number;
  delete fields.id;
  return tx.create(table, fields as RowInput<HeaderTable<K>>) as Promise<RowOf<HeaderTable<K>>>;
}

/**
 * Saves a new document whole on the caller's unit: header, meta row (the two
 * snapshots with the editor's rate), discount row. A header that comes back
 * without an id gets neither row. The stored header row.
 */
export async function saveDocumentOn<K extends DocumentKind>(
  tx: Tx,
  save: DocumentSave<K>,
  snapshots: DocumentSnapshots,
): Promise<RowOf<HeaderTable<K>>> {
  const { metaTable, remiseTable, linkColumn } = DOCUMENT_KINDS[save.kind];
  const header = await insertDocumentHeaderOn(tx, save.kind, save.header, save);
  const id = toNumber((header as { id?: unknown }).id);
  if (!Number.isFinite(id) || id === 0) return header;
  // The kind is known only when called: its three tables share the link column's role.
  const upsert = upsertByForeignKeyOn as (
    tx: Tx,
    table: TableName,
    column: string,
    value: unknown,
    fields: Record<string, unknown>,
  ) => Promise<unknown>;
  await upsert(tx, metaTable, linkColumn, id, documentMetaFields(snapshots.company, snapshots.client, save.vatRate));
  await upsert(tx, remiseTable, linkColumn, id, {
    remise_type: save.remise.type,
    remise_value: save.remise.value,
    remise_amount: save.remise.amount,
  });
  return header;
}
