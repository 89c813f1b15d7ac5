import './texts';
import { deleteInvoice } from '../../data/ops/invoices';
import { dueInvoices, invoiceListIndex, searchInvoiceList, type InvoiceListIndex } from '../../data/rules/invoices';
import { toNumber } from '../../data/rules/numbers';
import { invoiceStatusClass, invoiceStatusLabel } from '../../data/rules/statuses';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import type { DocumentListKind } from '../documents/kinds';

/** What the list draws of an invoice, and what deleting one needs: never its lines. */
const LIST_COLUMNS = [
  'id',
  'invoice_number',
  'client_id',
  'issue_date',
  'due_date',
  'total_amount',
  'status',
  'delivery_note_id',
] as const;
type ListedInvoice = Pick<RowOf<'invoices'>, (typeof LIST_COLUMNS)[number]>;

// The search's lower-cased texts, per rows read: made again only when the list reads its rows again.
const indexes = new WeakMap<object, { clients: unknown; index: InvoiceListIndex<ListedInvoice> }>();
function listRows(
  rows: readonly ListedInvoice[],
  clients: readonly Partial<RowOf<'clients'>>[],
  search: string,
  status: string,
) {
  let made = indexes.get(rows);
  if (!made || made.clients !== clients) {
    made = { clients, index: invoiceListIndex(rows, clients) };
    indexes.set(rows, made);
  }
  return searchInvoiceList(made.index, search, status);
}

/** Invoices on the shared document list. */
export const invoiceListKind: DocumentListKind<ListedInvoice> = {
  kind: 'invoice',
  screen: 'invoices',
  basePath: '/invoices',
  newPath: '/invoices/new',
  accent: '#F59E0B',
  removeFailedLog: '[VORN] remove invoice failed',
  texts: {
    title: 'invs.title',
    subtitle: 'invs.subtitle',
    new: 'invs.new',
    searchLabel: 'invs.search_label',
    noneMatch: 'invs.none_match',
    none: 'invs.none',
    colNumber: 'invs.col_number',
    colClient: 'invs.col_client',
    colIssue: 'invs.col_issue',
    colExtraDate: 'invs.col_due',
    colAmount: 'invs.col_amount',
    colStatus: 'invs.col_status',
    view: 'invs.view',
    clientN: 'invs.client_n',
    deleteTitle: 'invs.delete_title',
    deleteMsg: 'invs.delete_msg',
    deleteLinkedMsg: 'invs.delete_linked_msg',
    deleteErr: 'invs.delete_err',
    dueAlerts: 'invs.due_alerts',
    dueOn: 'invs.due_on',
  },
  statusFilter: [
    { value: 'all', key: 'invs.all_statuses' },
    { value: 'draft', key: 'invs.drafts' },
    { value: 'pending', key: 'invs.pending' },
    { value: 'paid', key: 'invs.paid' },
    { value: 'overdue', key: 'invs.overdue' },
  ],
  statusLabel: invoiceStatusLabel,
  statusClass: invoiceStatusClass,
  numberOf: (row) => row.invoice_number ?? '',
  extraDate: (row) => row.due_date,
  listRows,
  due: dueInvoices,
  linked: (row) => toNumber(row.delivery_note_id) > 0,
  load: () => entityApi.listColumns('invoices', LIST_COLUMNS),
  remove: (row) => deleteInvoice(row),
};
