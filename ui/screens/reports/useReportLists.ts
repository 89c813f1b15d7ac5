import { startTransition, useEffect, useState } from 'react';
import { SALE_LINES_LIMIT } from '../../data/rules/sales';
import { entityApi } from '../../data/store/entityApi';
import {
  INVOICE_COLUMNS,
  LINE_FIELDS,
  MOVEMENT_COLUMNS,
  NOTE_COLUMNS,
  type ListStates,
  type ReportLists,
} from './reportModel';

const LOADING: ListStates = {
  products: 'loading',
  suppliers: 'loading',
  movements: 'loading',
  notes: 'loading',
  invoices: 'loading',
};

/**
 * The five lists of the report, read one after the other when the screen
 * opens, each put to use as soon as it arrives, with the state of each read:
 * a list that cannot be read stays empty and is marked failed, so that the
 * screen never shows it as a shop without rows.
 */
export function useReportLists(): { lists: ReportLists; states: ListStates } {
  const [report, setReport] = useState<{ lists: ReportLists; states: ListStates }>({
    lists: { suppliers: [], movements: [], notes: [], invoices: [] },
    states: LOADING,
  });
  useEffect(() => {
    let open = true;
    // Each list is drawn as a transition: the drawing of one (thousands of
    // product rows) yields to the arrival of the next, and lists that arrive
    // while one is being drawn are drawn together.
    const take = async <K extends keyof ReportLists>(name: K, read: () => Promise<NonNullable<ReportLists[K]>>) => {
      let rows: NonNullable<ReportLists[K]> | undefined;
      try {
        rows = await read();
      } catch {
        rows = undefined;
      }
      if (!open) return;
      startTransition(() =>
        setReport((current) => ({
          lists: rows === undefined ? current.lists : { ...current.lists, [name]: rows },
          states: { ...current.states, [name]: rows === undefined ? 'failed' : 'ready' },
        })),
      );
    };
    void (async () => {
      await take('products', () => entityApi.list('inventory_items'));
      await take('suppliers', () => entityApi.list('suppliers'));
      // Of the movements and documents, only the columns the report reads,
      // and of the documents' lines only the fields it sums: the rest
      // (descriptions, names, amounts) would only lengthen the transfer.
      await take('movements', () => entityApi.listColumns('stock_movements', MOVEMENT_COLUMNS));
      // Draft notes count no sale: they are not read. A document whose lines
      // are far beyond any real one is not read either: it comes marked and
      // the screen says it was left out.
      await take('notes', () =>
        entityApi.listLines(
          'delivery_notes',
          NOTE_COLUMNS,
          'line_items',
          LINE_FIELDS,
          { column: 'status', except: 'draft' },
          SALE_LINES_LIMIT,
        ),
      );
      // An invoice made from a delivery note counts no sale of its own (the
      // note does): only the invoices that count are read, with their lines.
      await take('invoices', () =>
        entityApi.listLines(
          'invoices',
          INVOICE_COLUMNS,
          'line_items',
          LINE_FIELDS,
          { column: 'delivery_note_id', atMost: 0 },
          SALE_LINES_LIMIT,
        ),
      );
    })();
    return () => {
      open = false;
    };
  }, []);
  return report;
}
