import './texts';
import { deleteQuote } from '../../data/ops/quotes';
import { saveDocument } from '../../data/ops/documents';
import { nextDocumentNumber } from '../../data/rules/documents';
import { expiringQuotes, proposedValidUntil, quoteListRows, quoteSave } from '../../data/rules/quotes';
import { quoteStatusClass, quoteStatusLabel } from '../../data/rules/statuses';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import type { DocumentEditorKind, DocumentListKind } from '../documents/kinds';

/** Quotes on the shared document list, with the amber panel of those expiring. */
export const quoteListKind: DocumentListKind<RowOf<'quotes'>> = {
  kind: 'quote',
  screen: 'quotes',
  basePath: '/devis',
  newPath: '/devis/new',
  accent: '#3B82F6',
  removeFailedLog: '[VORN] remove quote failed',
  texts: {
    title: 'dev.title',
    subtitle: 'dev.subtitle',
    new: 'dev.new',
    searchLabel: 'dev.search_label',
    noneMatch: 'dev.none_match',
    none: 'dev.none',
    colNumber: 'dev.col_number',
    colClient: 'cli.col_client',
    colIssue: 'dev.col_issue',
    colExtraDate: 'dev.col_valid_until',
    colAmount: 'chq.col_amount',
    colStatus: 'chq.col_status',
    view: 'dev.view',
    clientN: 'dev.client_n',
    deleteTitle: 'dev.delete_title',
    deleteMsg: 'dev.delete_msg',
    deleteErr: 'dev.delete_err',
    dueAlerts: 'dev.expiring_count',
    dueOn: 'dev.valid_until',
  },
  statusFilter: [
    { value: 'all', key: 'dev.filter_all' },
    { value: 'draft', key: 'dev.status_draft_plural' },
    { value: 'pending', key: 'dev.status_pending' },
    { value: 'accepted', key: 'dev.status_accepted_plural' },
    { value: 'rejected', key: 'dev.status_rejected_plural' },
  ],
  statusLabel: quoteStatusLabel,
  statusClass: quoteStatusClass,
  numberOf: (row) => row.quote_number ?? '',
  extraDate: (row) => row.valid_until,
  listRows: quoteListRows,
  due: expiringQuotes,
  dueColours: { colour: '#F59E0B', border: '#F59E0B66', background: '#F59E0B1a' },
  dueText: (t, date, amount) => `${t('dev.valid_until')} ${date} · ${amount}`,
  load: () => entityApi.list('quotes'),
  remove: (row) => deleteQuote(row.id),
};

/** Quotes on the shared document editor: any status, every product, no stock shown or touched. */
export const quoteEditorKind: DocumentEditorKind = {
  screen: 'quote-editor',
  family: 'dev',
  keys: {
    title: 'dev.form_title',
    subtitle: 'dev.form_subtitle',
    client: 'ck.client',
    search_client: 'cli.search',
    no_client: '',
    no_clients_prefix: '',
    status: 'chq.status',
    issue_date: 'ck.issue_date',
    due_date: 'dev.valid_until',
    col_qty: 'ck.col_qty',
    col_unit: 'cart.col_unit',
    col_amount: 'chq.col_amount',
    search_product: 'inv.search',
    no_product_available: 'dev.no_product',
    picker_in_stock: 'cat.in_stock',
    delete_line: 'dev.remove_line',
    total: 'ck.total',
    total_after: 'dev.total_ht_after_remise',
    tva_n: 'dev.tva_value',
    saving: 'ck.saving',
    cancel_confirm: 'dev.cancel_yes',
    draft: 'dev.status_draft',
    pending: 'dev.status_pending',
    accepted: 'dev.status_accepted',
    rejected: 'dev.status_rejected',
  },
  clientQuery: false,
  showStock: false,
  listPath: '/devis',
  accent: '#3B82F6',
  saveTone: 'info',
  statuses: ['draft', 'pending', 'accepted', 'rejected'],
  proposeExtraDate: proposedValidUntil,
  loadNumberProposal: async () => nextDocumentNumber('DEV-', await entityApi.listColumns('quotes', ['quote_number'])),
  save: (form) => saveDocument(quoteSave({ ...form, validUntil: form.extraDate })),
  saveFailedLog: '[VORN] save quote failed',
};
