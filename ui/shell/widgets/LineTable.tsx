import type { ComponentType, JSX, MouseEvent, ReactNode } from 'react';
import { EmptyRow, TableHead, type HeadColumn } from './DataTable';

// A long list's table whose lines are memoised components keyed by their
// place in the list: when a search changes which rows are drawn, the lines
// already drawn take the new rows' texts in place instead of a hundred lines
// being taken out of the document and a hundred new ones built, and a line
// whose row stays at its place is not drawn again (its props must then be
// the same values, callbacks included).

export interface LineTableProps<P extends object> {
  columns: readonly HeadColumn[];
  /** One line's component, memoised; draws its own cells. */
  line: ComponentType<P>;
  lines: readonly P[];
  /** Shown across the table when there is no line. */
  empty: ReactNode;
  /** Narrower cell padding, for a table of many columns. */
  dense?: boolean;
  /** One handler for the lines' clicks (their links, say). */
  onClick?: (e: MouseEvent<HTMLTableElement>) => void;
}

export function LineTable<P extends object>({ columns, line: Line, lines, empty, dense, onClick }: LineTableProps<P>) {
  const pad = dense ? 'px-1.5' : 'px-3';
  return (
    <table className="data-table w-full text-sm" onClick={onClick}>
      <TableHead columns={columns} pad={pad} />
      <tbody>
        {lines.length === 0 ? (
          <EmptyRow span={columns.length} pad={pad}>
            {empty}
          </EmptyRow>
        ) : (
          lines.map((props, i) => <Line key={i} {...(props as P & JSX.IntrinsicAttributes)} />)
        )}
      </tbody>
    </table>
  );
}
