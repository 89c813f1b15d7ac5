import type { Tx } from '../store/transaction';
import type { RowInput, RowOf, TableName } from '../store/types';
import { sameId } from './numbers';

/**
 * Updates the first row whose `column` equals `value` as a number, or else
 * creates one holding `column` = `value` and the fields (a field of that
 * name wins). One write, one change. A document's meta and discount rows are
 * written this way, keyed by the document's id.
 */
export async function upsertByForeignKeyOn<T extends TableName>(
  tx: Tx,
  table: T,
  column: keyof RowOf<T> & string,
  value: unknown,
  fields: RowInput<T>,
): Promise<RowOf<T>> {
  // Only the rows holding the value: a document's side rows among everyone's.
  const rows = value === null || value === undefined || value === '' ? [] : await tx.listWhere(table, column, [value]);
  const existing = rows.find((row) => sameId((row as Record<string, unknown>)[column], value));
  const id = (existing as Record<string, unknown> | undefined)?.id as number | string | null | undefined;
  if (id !== null && id !== undefined && id !== '') return tx.update(table, id, fields);
  return tx.create(table, { [column]: value, ...fields } as RowInput<T>);
}
