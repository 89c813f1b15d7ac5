import type { RowOf } from '../../data/store/types';
import type { BadgeColours } from '../../data/rules/statuses';
import type { DocumentKind } from '../../data/rules/documents';
import type { EditorRow } from '../../data/rules/documentEditor';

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
  /** The table's column widths where they differ from the invoices' ("15%"…). */
  columnWidths?: Partial<Record<'number' | 'client' | 'issue' | 'extraDate' | 'amount' | 'status' | 'actions', string>>;
  /** The second date column (the due date of an invoice), if the kind has one. */
  extraDate?: (row: R) => string | null | undefined;
  /** The list's rows for the search and the status filter, in order. */
  listRows: (rows: readonly R[], clients: readonly Client[], search: string, status: string) => R[];
  /** The documents fallen due on `today`, for the red panel; kinds without one leave it out. */
  due?: (rows: readonly R[], today: string) => R[];
  /** The fallen-due panel's colours: heading and icon, border, background (red by default). */
  dueColours?: { colour: string; border: string; background: string };
  /** One fallen-due document's line after its number, given its formatted date and amount; `texts.dueOn` by default. */
  dueText?: (t: Translate, date: string, amount: string) => string;
  /** True when deleting the document also changes the note it is linked to. */
  linked?: (row: R) => boolean;
  load: () => Promise<R[]>;
  /** The ids of the kind's documents that another document refers to, loaded after the clients. */
  loadReferences?: () => Promise<Set<number>>;
  /** A link making another document from this one, shown on the rows it applies to. */
  makeFrom?: { title: string; path: (row: R) => string; applies: (row: R, referenced: ReadonlySet<number>) => boolean };
  /**
   * What deleting asks: refused with a message key, or confirmed with a
   * message and a confirm button; the list's delete message by default.
   */
  deletePlan?: (row: R, referenced: ReadonlySet<number>) => DeletePlan;
  /** Deletes the document as one unit. */
  remove: (row: R) => Promise<void>;
  /** The message key of a delete refused inside its unit (linked meanwhile), if the error is one. */
  removeRefused?: (error: unknown) => string | undefined;
}

type Translate = (key: string, vars?: Record<string, string | number>) => string;

export type DeletePlan = { refuse: string } | { message: string; confirm: string };

/** What a linked note brings to a new document: the note, its client, rows, discount and rate. */
export interface LinkedNote {
  id: number;
  number: string;
  clientId: number;
  rows: EditorRow[];
  discount: number;
  vatRate: number;
}

/** The editor's form as saved. */
export interface DocumentEditorForm {
  number: string;
  proposedNumber: string;
  clientId: number;
  issueDate: string;
  /** The second date (an invoice's due date); "" for kinds without one. */
  extraDate: string;
  status: string;
  rows: EditorRow[];
  discount: number;
  vatRate: number;
  noteId?: number;
}

export interface DocumentEditorKind {
  /** The screen's name on its root element. */
  screen: string;
  /** The message family of the editor's texts ("invf" for invoices); every key is the family, "." and its name. */
  family: string;
  /**
   * Texts taken from elsewhere: the editor's name of a text → its key. An
   * empty key leaves that text out (a kind without the "no client" hint).
   */
  keys?: Readonly<Record<string, string>>;
  /** Whether `?client=` preselects a client (true by default). */
  clientQuery?: boolean;
  /** Whether each row shows its product's stock under the quantity (true by default). */
  showStock?: boolean;
  /**
   * The delivery note's stock limits: only products in stock are offered, a
   * row's quantity may not pass its stock as loaded, and a save refused for
   * lack of stock (`StockShortage`) marks the short rows.
   */
  limitToStock?: boolean;
  /** Where the editor goes after saving or leaving. */
  listPath: string;
  /** TOTAL TTC band's colour. */
  accent: string;
  /** The save button's tone: the program's primary by default, blue ("info") for quotes and delivery notes. */
  saveTone?: 'primary' | 'info';
  /** The statuses a new document may take, the first being the default. */
  statuses: readonly string[];
  /** The proposed second date (an invoice's due date, a quote's validity), if the kind has one. */
  proposeExtraDate?: (now: Date) => string;
  /** The number proposed from the stored documents of the kind. */
  loadNumberProposal: () => Promise<string>;
  /** The query key naming a note to make the document from, its loader and the note's address. */
  note?: {
    queryKey: string;
    load: (id: number | undefined) => Promise<LinkedNote | null>;
    path: string;
    failedLog: string;
  };
  /** Saves the document as one unit. */
  save: (form: DocumentEditorForm) => Promise<unknown>;
  saveFailedLog: string;
}
