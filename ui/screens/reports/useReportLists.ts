import { startTransition, useEffect, useState } from 'react';
import { entityApi } from '../../data/store/entityApi';
import { INVOICE_COLUMNS, LINE_FIELDS, MOVEMENT_COLUMNS, NOTE_COLUMNS, type ReportLists } from './reportModel';

/** A list, or an empty one when it cannot be read: the report shows what it can. */
async function readOrEmpty<T>(read: () => Promise<T[]>): Promise<T[]> {
  try {
    return await read();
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
      put({ products: await readOrEmpty(() => entityApi.list('inventory_items')) });
      put({ suppliers: await readOrEmpty(() => entityApi.list('suppliers')) });
      // Of the movements and documents, only the columns the report reads,
      // and of the documents' lines only the fields it sums: the rest
      // (descriptions, names, amounts) would only lengthen the transfer.
      put({ movements: await readOrEmpty(() => entityApi.listColumns('stock_movements', MOVEMENT_COLUMNS)) });
      // Draft notes count no sale: they are not read.
      put({
        notes: await readOrEmpty(() =>
          entityApi.listLines('delivery_notes', NOTE_COLUMNS, 'line_items', LINE_FIELDS, {
            column: 'status',
            except: 'draft',
          }),
        ),
      });
      // An invoice made from a delivery note counts no sale of its own (the
      // note does): only the invoices that count are read, with their lines.
      put({
        invoices: await readOrEmpty(() =>
          entityApi.listLines('invoices', INVOICE_COLUMNS, 'line_items', LINE_FIELDS, {
            column: 'delivery_note_id',
            atMost: 0,
          }),
        ),
      });
    })();
    return () => {
      open = false;
    };
  }, []);
  return lists;
}
