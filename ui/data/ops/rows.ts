import { upsertByForeignKeyOn } from '../rules/upsert';
import { transaction } from '../store/transaction';
import type { Id, RowInput, RowOf, TableName } from '../store/types';

/** `upsertByForeignKeyOn` as a unit of its own: the first row whose column holds the value is updated, else one is created. */
export function upsertByForeignKey<T extends TableName>(
  table: T,
  column: keyof RowOf<T> & string,
  value: unknown,
  fields: RowInput<T>,
): Promise<RowOf<T>> {
  return transaction((tx) => upsertByForeignKeyOn(tx, table, column, value, fields));
}

/**
 * Deletes the row after its dependent rows (a supplier's products with their
 * movements and alerts, its cheques with their payments) as one unit: a
 * failure anywhere deletes nothing. The number of rows deleted per table.
 */
export function removeWithDependents(table: TableName, id: Id): Promise<Record<string, number>> {
  return transaction(async (tx) => (await tx.remove(table, id)).removedTables);
}
