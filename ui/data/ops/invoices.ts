import type { DocumentSave } from '../rules/documentSave';
import { deleteInvoiceOn, saveInvoiceOn } from '../rules/invoices';
import { transaction } from '../store/transaction';
import type { RowOf } from '../store/types';
import { buildDocumentSnapshots } from './documents';

/** Saves a new invoice as one unit, the identities read first. */
export async function saveInvoice(save: DocumentSave<'invoice'>): Promise<RowOf<'invoices'>> {
  const snapshots = await buildDocumentSnapshots(save.header.client_id);
  return transaction((tx) => saveInvoiceOn(tx, save, snapshots));
}

/** Deletes an invoice as one unit (see `deleteInvoiceOn`). */
export function deleteInvoice(invoice: Pick<RowOf<'invoices'>, 'id' | 'delivery_note_id'>): Promise<void> {
  return transaction((tx) => deleteInvoiceOn(tx, invoice));
}
