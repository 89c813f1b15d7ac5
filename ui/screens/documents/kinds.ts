import type { RowOf } from '../../data/store/types';
import type { BadgeColours } from '../../data/rules/statuses';
import type { DocumentKind } from '../../data/rules/documents';

// What makes one kind of document different on the shared list and editor:
// its addresses, its texts, its colours and its own rules. Invoices, quotes
// and delivery notes each give one of these; the screens are written once.

type Row = Record<string, unknown> & { id: number };
type Client = Partial<RowOf<'clients'>>;

/** The list's texts, as message keys. */
export interface DocumentListTexts {
  title: string;
  subtitle: string;
  new: string;
  searchLabel: string;
  noneMatch: string;
  none: string;
  colNumber: string;
  colClient: string;
  colIssue: string;
  colExtraDate?: string;
  colAmount: string;
  colStatus: string;
  view: string;
  clientN: string;
  deleteTitle: string;
  deleteMsg: string;
  deleteLinkedMsg?: string;
  deleteErr: string;
  dueAlerts?: string;
  dueOn?: string;
}

export interface DocumentListKind<R extends Row> {
  kind: DocumentKind;
  /** The screen's name on its root element. */
  screen: string;
  /** The list's address; a document's sheet is this, "/" and its id. */
  basePath: string;
  newPath: string;
  /** The new button's colour. */
  accent: string;
  /** The console line of a failed delete. */
  removeFailedLog: string;
  texts: DocumentListTexts;
  /** The status filter's options: "all" first, then each stored status with its message key. */
  statusFilter: ReadonlyArray<{ value: string; key: string }>;
  statusLabel: (status: unknown) => string;
  statusClass: (status: unknown) => BadgeColours;
  numberOf: (row: R) => string;
  /** The second date column (the due date of an invoice), if the kind has one. */
  extraDate?: (row: R) => string | null | undefined;
  /** The list's rows for the search and the status filter, in order. */
  listRows: (rows: readonly R[], clients: readonly Client[], search: string, status: string) => R[];
  /** The documents fallen due on `today`, for the red panel; kinds without one leave it out. */
  due?: (rows: readonly R[], today: string) => R[];
  /** True when deleting the document also changes the note it is linked to. */
  linked?: (row: R) => boolean;
  load: () => Promise<R[]>;
  /** Deletes the document as one unit. */
  remove: (row: R) => Promise<void>;
}
