import './texts';
import { deleteDeliveryNote, saveDeliveryNote } from '../../data/ops/deliveryNotes';
import {
  deliveryListRows,
  deliveryNoteSave,
  isInvoicedNote,
  LinkedDeliveryNote,
  referencedNoteIds,
} from '../../data/rules/deliveryNotes';
import { nextDocumentNumber } from '../../data/rules/documents';
import { deliveryStatusClass, deliveryStatusLabel } from '../../data/rules/statuses';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import type { DocumentEditorKind, DocumentListKind } from '../documents/kinds';

/** The address of a new invoice made from the note. */
export const invoiceFromNotePath = (noteId: unknown) => `/invoices/new?fromBL=${String(noteId)}`;

/** The columns of a note that the list uses. */
const LIST_COLUMNS = ['id', 'delivery_number', 'client_id', 'issue_date', 'status', 'total_amount'] as const;

/** Delivery notes on the shared document list: delivered first, the invoice link, deletes that put stock back. */
export const deliveryNoteListKind: DocumentListKind<RowOf<'delivery_notes'>> = {
  kind: 'delivery_note',
  screen: 'delivery-notes',
  basePath: '/bons-livraison',
  newPath: '/bons-livraison/new',
  accent: '#3B82F6',
  removeFailedLog: '[VORN] remove delivery note failed',
  texts: {
    title: 'bl.title',
    subtitle: 'bl.subtitle',
    new: 'bl.new',
    searchLabel: 'bl.search_label',
    noneMatch: 'bl.none_match',
    none: 'bl.none',
    colNumber: 'bl.col_number',
    colClient: 'cli.col_client',
    colIssue: 'bl.col_issue',
    colAmount: 'chq.col_amount',
    colStatus: 'chq.col_status',
    view: 'bl.view',
    clientN: 'bl.client_n',
    deleteTitle: 'bl.delete_title',
    deleteMsg: 'bl.delete_msg',
    deleteErr: 'bl.delete_err',
  },
  statusFilter: [
    { value: 'all', key: 'bl.filter_all' },
    { value: 'delivered', key: 'bl.status_delivered_plural' },
    { value: 'invoiced', key: 'bl.status_invoiced_plural' },
    { value: 'draft', key: 'bl.status_draft_plural' },
  ],
  statusLabel: deliveryStatusLabel,
  statusClass: deliveryStatusClass,
  numberOf: (row) => row.delivery_number ?? '',
  columnWidths: { number: '18%', client: '23%', issue: '14%', amount: '14%', status: '14%', actions: '17%' },
  listRows: deliveryListRows,
  // Only what the list draws, filters and deletes by: never the notes' lines.
  load: () => entityApi.listColumns('delivery_notes', LIST_COLUMNS) as Promise<RowOf<'delivery_notes'>[]>,
  loadReferences: async () => referencedNoteIds(await entityApi.listColumns('invoices', ['delivery_note_id'])),
  makeFrom: {
    title: 'bl.create_invoice',
    path: (row) => invoiceFromNotePath(row.id),
    applies: (row, referenced) => row.status === 'delivered' && !referenced.has(Number(row.id)),
  },
  deletePlan: (row, referenced) => {
    if (isInvoicedNote(row, referenced)) return { refuse: 'bl.delete_linked' };
    if (row.status === 'delivered') return { message: 'bl.delete_restore_msg', confirm: 'bl.delete_restore_yes' };
    return { message: 'bl.delete_msg', confirm: 'common.delete' };
  },
  remove: (row) => deleteDeliveryNote(row.id),
  removeRefused: (error) => (error instanceof LinkedDeliveryNote ? 'bl.delete_linked' : undefined),
};

/** Delivery notes on the shared document editor: products in stock only, delivered by default. */
export const deliveryNoteEditorKind: DocumentEditorKind = {
  screen: 'delivery-note-editor',
  family: 'bl',
  keys: {
    title: 'bl.form_title',
    subtitle: 'bl.form_subtitle',
    client: 'ck.client',
    search_client: 'cli.search',
    no_client: '',
    no_clients_prefix: '',
    status: 'chq.status',
    issue_date: 'bl.col_issue',
    col_qty: 'ck.col_qty',
    col_unit: 'cart.col_unit',
    col_amount: 'chq.col_amount',
    search_product: 'inv.search',
    picker_in_stock: 'cat.in_stock',
    delete_line: 'bl.remove_line',
    total: 'ck.total',
    total_after: 'bl.total_ht_after_remise',
    tva_n: 'bl.tva_value',
    saving: 'ck.saving',
    cancel_confirm: 'bl.cancel_yes',
    delivered: 'bl.status_delivered',
    draft: 'bl.status_draft',
  },
  limitToStock: true,
  listPath: '/bons-livraison',
  accent: '#3B82F6',
  saveTone: 'info',
  statuses: ['delivered', 'draft'],
  loadNumberProposal: async () =>
    nextDocumentNumber('BL-', await entityApi.listColumns('delivery_notes', ['delivery_number'])),
  save: (form) => saveDeliveryNote(deliveryNoteSave(form)),
  saveFailedLog: '[VORN] save delivery note failed',
};
