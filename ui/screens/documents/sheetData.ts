import { useEffect, useState } from 'react';
import type { SheetSources } from '../../data/rules/documentSheet';
import { DOCUMENT_KINDS, type DocumentKind } from '../../data/rules/documents';
import { toNumber } from '../../data/rules/numbers';
import { entityApi } from '../../data/store/entityApi';
import type { TableName } from '../../data/store/types';

// Loading what a document's sheet shows: the document's own rows, read by
// their link to it (never whole tables of documents), and the single-row
// identity tables of the business.

type Row = Record<string, unknown>;

const byValue = (table: string, column: string, value: number) =>
  entityApi.listWhere(table as TableName, column as never, value) as Promise<Row[]>;
const first = (rows: readonly Row[]) => rows[0] ?? null;

export interface LoadedSheet {
  document: Row;
  sources: SheetSources;
  /** Delivery notes: the invoice made from the note. */
  invoiceFromNote?: Row | null;
}

/** The document and everything its sheet prints; null when there is no such document. */
export async function loadSheet(kind: DocumentKind, id: unknown): Promise<LoadedSheet | null> {
  const k = DOCUMENT_KINDS[kind];
  const docId = Number(id);
  if (!Number.isFinite(docId)) return null;
  const document = first(await byValue(k.table, 'id', docId));
  if (!document) return null;
  const clientId = toNumber(document.client_id);
  const noteId = toNumber(document.delivery_note_id);
  const none = Promise.resolve([] as Row[]);
  const [clients, info, company, logos, metas, tva, remises, notes, linkedNotes, invoices] = await Promise.all([
    Number.isFinite(clientId) && document.client_id !== null ? byValue('clients', 'id', clientId) : none,
    entityApi.list('business_info') as Promise<Row[]>,
    entityApi.list('company_info') as Promise<Row[]>,
    entityApi.list('business_logo') as Promise<Row[]>,
    byValue(k.metaTable, k.linkColumn, docId),
    entityApi.list('business_tva') as Promise<Row[]>,
    byValue(k.remiseTable, k.linkColumn, docId),
    kind === 'invoice' ? byValue('invoice_note', 'invoice_id', docId) : none,
    kind === 'invoice' && noteId > 0 ? byValue('delivery_notes', 'id', noteId) : none,
    kind === 'delivery_note' ? byValue('invoices', 'delivery_note_id', docId) : none,
  ]);
  return {
    document,
    sources: {
      document,
      client: first(clients),
      businessInfo: first(info),
      companyInfo: first(company),
      liveLogo: first(logos)?.logo ?? '',
      liveRate: first(tva)?.tva_rate,
      meta: first(metas),
      remise: first(remises),
      invoiceNote: first(notes),
      linkedNote: first(linkedNotes),
    },
    invoiceFromNote: first(invoices),
  };
}

/**
 * The sheet of the document with this id, loaded anew on each change of the
 * id; null while loading and for as long as the document cannot be found or
 * read. `setDocument` changes the shown document (a new status) in place.
 */
export function useSheet(kind: DocumentKind, id: string | undefined) {
  const [sheet, setSheet] = useState<LoadedSheet | null>(null);
  useEffect(() => {
    let live = true;
    setSheet(null);
    loadSheet(kind, id).then(
      (loaded) => {
        if (live) setSheet(loaded);
      },
      (error: unknown) => {
        console.error('[VORN] load document failed', error);
      },
    );
    return () => {
      live = false;
    };
  }, [kind, id]);
  const setDocument = (change: Row) =>
    setSheet((current) =>
      current
        ? {
            ...current,
            document: { ...current.document, ...change },
            sources: { ...current.sources, document: { ...current.sources.document, ...change } },
          }
        : current,
    );
  return { sheet, setDocument };
}
