import type { ReactNode } from 'react';

// A plain table of rows: a header line, one line per row, and a text in place
// of the rows when there are none. Cells are text unless a column draws its own.

export interface Column<T> {
  /** The header's text. */
  header: ReactNode;
  /** The cell of a row; user text goes in as text, never as HTML. */
  cell: (row: T) => ReactNode;
  align?: 'start' | 'end';
  /** The column's share of the table's width, such as "15%". */
  width?: string;
}

export interface DataTableProps<T> {
  columns: readonly Column<T>[];
  rows: readonly T[];
  rowKey: (row: T) => string | number;
  /** Shown across the table when there is no row. */
  empty: ReactNode;
}

export function DataTable<T>({ columns, rows, rowKey, empty }: DataTableProps<T>) {
  const align = (c: Column<T>) => (c.align === 'end' ? 'text-end' : 'text-start');
  return (
    <table className="data-table w-full text-sm">
      <thead>
        <tr className="border-b border-line text-xs font-semibold tracking-wide text-slate-500 uppercase">
          {columns.map((c, i) => (
            <th
              key={i}
              scope="col"
              className={`px-3 py-2 ${align(c)}`}
              style={c.width ? { width: c.width } : undefined}
            >
              {c.header}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.length === 0 ? (
          <tr>
            <td colSpan={columns.length} className="px-3 py-6 text-center text-slate-400">
              {empty}
            </td>
          </tr>
        ) : (
          rows.map((row) => (
            <tr key={rowKey(row)} className="border-b border-line last:border-0 hover:bg-surface">
              {columns.map((c, i) => (
                <td key={i} className={`px-3 py-2 text-ink ${align(c)}`}>
                  {c.cell(row)}
                </td>
              ))}
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
