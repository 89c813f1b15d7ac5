import './texts';
import { saveInvoice } from '../../data/ops/invoices';
import { nextDocumentNumber } from '../../data/rules/documents';
import { invoiceFromNote, invoiceSave, proposedDueDate } from '../../data/rules/invoices';
import { entityApi } from '../../data/store/entityApi';
import type { DocumentEditorKind } from '../documents/kinds';

/** Invoices on the shared document editor, made from scratch or from a delivered note. */
export const invoiceEditorKind: DocumentEditorKind = {
  screen: 'invoice-editor',
  family: 'invf',
  listPath: '/invoices',
  accent: '#F59E0B',
  statuses: ['draft', 'pending', 'paid'],
  proposeExtraDate: proposedDueDate,
  loadNumberProposal: async () =>
    nextDocumentNumber('FA-', await entityApi.listColumns('invoices', ['invoice_number'])),
  note: {
    queryKey: 'fromBL',
    path: '/bons-livraison/',
    failedLog: '[invoices] failed to load delivery note',
    load: async (id) => {
      // The one note and its own side rows: the meta rows of every note carry
      // a frozen copy of the logo, too much to read for one.
      const noteId = Number(id);
      if (id === undefined || !Number.isFinite(noteId)) return null;
      const [notes, remises, metas] = await Promise.all([
        entityApi.listWhere('delivery_notes', 'id', noteId),
        entityApi.listWhere('delivery_note_remise', 'delivery_note_id', noteId),
        entityApi.listWhere('delivery_note_meta', 'delivery_note_id', noteId),
      ]);
      const made = invoiceFromNote(id, notes, remises, metas);
      return made && { ...made, id: made.note.id, number: made.note.delivery_number ?? '' };
    },
  },
  save: (form) => saveInvoice(invoiceSave({ ...form, dueDate: form.extraDate })),
  saveFailedLog: '[VORN] save invoice failed',
};
