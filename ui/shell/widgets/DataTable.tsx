import type { ReactNode } from 'react';

// A plain table of rows: a header line, one line per row, and a text in place
// of the rows when there are none. Cells are text unless a column draws its own.

export interface Column<T> {
  /** The header's text. */
  header: ReactNode;
  /** The cell of a row; user text goes in as text, never as HTML. */
  cell: (row: T) => ReactNode;
  align?: 'start' | 'center' | 'end';
  /** A share of a fixed-layout table's width, such as "12%". */
  width?: string;
  /** The cells' own classes (a narrower padding, a class for tests). */
  cellClassName?: string;
  /** The header cell's own classes. */
  headerClassName?: string;
  /**
   * Drawn under the column before it, in that column's cell, where the
   * table's container (class `@container`) is narrower than `APART_WIDTH`;
   * beside it, in its own column, where the container is wider.
   */
  under?: boolean;
}

export interface DataTableProps<T> {
  columns: readonly Column<T>[];
  rows: readonly T[];
  rowKey: (row: T) => string | number;
  /** Shown across the table when there is no row. */
  empty: ReactNode;
  /** Columns keep their given widths whatever the cells hold (long texts are cut). */
  fixed?: boolean;
  /** Narrower cell padding, for a table of many columns. */
  dense?: boolean;
}

/** What a header cell shows of a column. */
export type HeadColumn = Pick<Column<unknown>, 'header' | 'align' | 'width' | 'headerClassName' | 'under'>;

/**
 * A table of many columns draws each of them apart only in a container at
 * least 72rem (1152 px) wide: the room its columns take side by side with
 * the longest values a shop holds (nine-digit amounts, 60-character names).
 * In a narrower one, as in the default window, a column marked `under` goes
 * under the one before it, so the table fits without scrolling sideways.
 * The two classes: a marked column's own cells, and its copy under the
 * column before it.
 */
export const APART = 'hidden @min-[72rem]:table-cell';
export const UNDER = '@min-[72rem]:hidden';

const alignClass = (align: Column<unknown>['align']) =>
  align === 'end' ? 'text-end' : align === 'center' ? 'text-center' : 'text-start';

/** A table's header line; `pad` is the cells' side padding. */
export function TableHead({ columns, pad }: { columns: readonly HeadColumn[]; pad: string }) {
  return (
    <thead>
      <tr className="border-b border-line text-xs font-semibold tracking-wide text-slate-500 uppercase">
        {columns.map((c, i) => (
          <th
            key={i}
            scope="col"
            className={`${pad} py-2 ${alignClass(c.align)} ${c.headerClassName ?? ''} ${c.under ? APART : ''}`.trim()}
            style={c.width ? { width: c.width } : undefined}
          >
            {c.header}
            {columns[i + 1]?.under && <span className={`block ${UNDER}`}>{columns[i + 1].header}</span>}
          </th>
        ))}
      </tr>
    </thead>
  );
}

/** The one line of a table with no row: `children` across its `span` columns. */
export function EmptyRow({ span, pad, children }: { span: number; pad: string; children: ReactNode }) {
  return (
    <tr>
      <td colSpan={span} className={`${pad} py-6 text-center text-slate-400`}>
        {children}
      </td>
    </tr>
  );
}

export function DataTable<T>({ columns, rows, rowKey, empty, fixed = false, dense = false }: DataTableProps<T>) {
  const pad = dense ? 'px-1.5' : 'px-3';
  return (
    <table className={`data-table w-full text-sm ${fixed ? 'table-fixed' : ''}`.trim()}>
      <TableHead columns={columns} pad={pad} />
      <tbody>
        {rows.length === 0 ? (
          <EmptyRow span={columns.length} pad={pad}>
            {empty}
          </EmptyRow>
        ) : (
          rows.map((row) => (
            <tr key={rowKey(row)} className="border-b border-line last:border-0 hover:bg-surface">
              {columns.map((c, i) => (
                <td
                  key={i}
                  className={`${pad} py-2 text-ink ${alignClass(c.align)} ${c.cellClassName ?? ''} ${c.under ? APART : ''}`.trim()}
                >
                  {c.cell(row)}
                  {columns[i + 1]?.under && <div className={`mt-1 ${UNDER}`}>{columns[i + 1].cell(row)}</div>}
                </td>
              ))}
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
