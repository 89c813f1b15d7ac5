import { startTransition, useEffect, useState } from 'react';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf, TableName } from '../../data/store/types';
import type { ReportLists } from './reportModel';

/** A list, or an empty one when it cannot be read: the report shows what it can. */
async function readOrEmpty<T extends TableName>(table: T): Promise<RowOf<T>[]> {
  try {
    return await entityApi.list(table);
  } catch {
    return [];
  }
}

/**
 * The five lists of the report, read one after the other when the screen
 * opens, each put to use as soon as it arrives.
 */
export function useReportLists(): ReportLists {
  const [lists, setLists] = useState<ReportLists>({ suppliers: [], movements: [], notes: [], invoices: [] });
  useEffect(() => {
    let open = true;
    // Each list is drawn as a transition: the drawing of one (thousands of
    // product rows) yields to the arrival of the next, and lists that arrive
    // while one is being drawn are drawn together.
    const put = (fields: Partial<ReportLists>) => {
      if (open) startTransition(() => setLists((current) => ({ ...current, ...fields })));
    };
    void (async () => {
      put({ products: await readOrEmpty('inventory_items') });
      put({ suppliers: await readOrEmpty('suppliers') });
      put({ movements: await readOrEmpty('stock_movements') });
      put({ notes: await readOrEmpty('delivery_notes') });
      put({ invoices: await readOrEmpty('invoices') });
    })();
    return () => {
      open = false;
    };
  }, []);
  return lists;
}
