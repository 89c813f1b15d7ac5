import { upsertByForeignKeyOn } from '../rules/upsert';
import { transaction } from '../store/transaction';
import type { RowInput, RowOf, TableName } from '../store/types';

/** `upsertByForeignKeyOn` as a unit of its own: the first row whose column holds the value is updated, else one is created. */
export function upsertByForeignKey<T extends TableName>(
  table: T,
  column: keyof RowOf<T> & string,
  value: unknown,
  fields: RowInput<T>,
): Promise<RowOf<T>> {
  return transaction((tx) => upsertByForeignKeyOn(tx, table, column, value, fields));
}
