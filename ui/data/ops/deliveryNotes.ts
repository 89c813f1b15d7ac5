import { todayLocal } from '../rules/dates';
import { changeDeliveryStatusOn, deleteDeliveryNoteOn, saveDeliveryNoteOn } from '../rules/deliveryNotes';
import type { DocumentSave } from '../rules/documentSave';
import { transaction } from '../store/transaction';
import type { RowOf } from '../store/types';
import { buildDocumentSnapshots } from './documents';

/** Saves a new note, with its stock check and deduction unless a draft, as one unit; the identities read first. */
export async function saveDeliveryNote(save: DocumentSave<'delivery_note'>): Promise<RowOf<'delivery_notes'>> {
  const snapshots = await buildDocumentSnapshots(save.header.client_id);
  return transaction((tx) => saveDeliveryNoteOn(tx, save, snapshots));
}

/** Moves the note to "delivered" or "draft" with its stock, as one unit; restorations dated today (local). */
export function changeDeliveryStatus(
  noteId: number,
  next: 'delivered' | 'draft',
  now: Date = new Date(),
): Promise<string> {
  return transaction((tx) => changeDeliveryStatusOn(tx, noteId, next, todayLocal(now)));
}

/** Deletes the note, putting a delivered note's goods back (dated today, local), as one unit. */
export function deleteDeliveryNote(noteId: number, now: Date = new Date()): Promise<void> {
  return transaction((tx) => deleteDeliveryNoteOn(tx, noteId, todayLocal(now)));
}
