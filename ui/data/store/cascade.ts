import type { Id, Row, TableName } from './types';

export interface CascadeChild {
  table: TableName;
  column: string;
}

/** For each parent table, its dependent tables in deletion order and the column holding the parent's id. */
export const cascadeMap: Readonly<Partial<Record<TableName, readonly CascadeChild[]>>> = {
  clients: [
    { table: 'client_payments', column: 'client_id' },
    { table: 'client_payment_methods', column: 'client_id' },
    { table: 'client_extra', column: 'client_id' },
    { table: 'cheques', column: 'client_id' },
    { table: 'invoices', column: 'client_id' },
    { table: 'quotes', column: 'client_id' },
    { table: 'delivery_notes', column: 'client_id' },
  ],
  invoices: [
    { table: 'invoice_note', column: 'invoice_id' },
    { table: 'invoice_remise', column: 'invoice_id' },
    { table: 'invoice_meta', column: 'invoice_id' },
  ],
  quotes: [
    { table: 'quote_meta', column: 'quote_id' },
    { table: 'quote_remise', column: 'quote_id' },
  ],
  delivery_notes: [
    { table: 'delivery_note_meta', column: 'delivery_note_id' },
    { table: 'delivery_note_remise', column: 'delivery_note_id' },
  ],
  suppliers: [
    { table: 'inventory_items', column: 'supplier_id' },
    { table: 'cheques', column: 'supplier_id' },
  ],
  inventory_items: [
    { table: 'stock_movements', column: 'item_id' },
    { table: 'stock_alerts', column: 'item_id' },
  ],
  cheques: [{ table: 'cheque_payments', column: 'cheque_id' }],
};

export interface CascadeStore {
  /**
   * Rows of the table that may hold the id in the column: at least every row
   * whose value there equals it as a number, with `id` and that column. The
   * walk keeps only those, so a store may give more (a whole table).
   */
  readLinked(table: string, column: string, id: Id): Promise<Row[]>;
  removeRow(table: string, id: Id): Promise<void>;
}

function dependentsOf(table: string): readonly CascadeChild[] {
  return (Object.prototype.hasOwnProperty.call(cascadeMap, table) && cascadeMap[table as TableName]) || [];
}

/** Deletes the row after its dependent rows, depth first; the number of rows deleted per table. */
export async function cascadeRemove(
  store: CascadeStore,
  table: string,
  id: Id,
): Promise<{ removedTables: Record<string, number> }> {
  const visited = new Set<string>();
  const removedTables: Record<string, number> = {};

  const visit = async (current: string, currentId: Id): Promise<void> => {
    const mark = `${current}:${currentId}`;
    if (visited.has(mark)) return;
    visited.add(mark);
    for (const child of dependentsOf(current)) {
      const rows = await store.readLinked(child.table, child.column, currentId);
      for (const row of rows) {
        if (Number(row[child.column]) === Number(currentId)) {
          await visit(child.table, Number(row.id));
        }
      }
    }
    await store.removeRow(current, currentId);
    removedTables[current] = (removedTables[current] ?? 0) + 1;
  };

  await visit(table, id);
  return { removedTables };
}
