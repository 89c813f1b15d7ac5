// Where a printed sheet's pages break. Neither print path breaks a long lines
// table well by itself: the desktop window's engine repeats no table heading
// on a new page and cuts a row in two at the foot of a page, so the sheet
// cuts its lines table into one table per page itself, each with its
// headings, from the heights its parts take when laid out as printed.

/** Millimetres to CSS pixels (96 to the inch), as a printed page is laid out. */
export const mmToPx = (mm: number) => (mm * 96) / 25.4;

/**
 * The printed page's content box (see the print rules in src/style.css): A4,
 * 210 × 297 mm, less 8 mm at the top and at each side and nothing at the
 * bottom. The sheet is printed exactly that wide, so both print paths lay it
 * out at 96 pixels to the inch, as measured here.
 */
export const PRINT_WIDTH_MM = 210 - 2 * 8;
export const PRINT_HEIGHT_MM = 297 - 8;
/** What is kept free at the foot of every page, as at its top: the page itself has no bottom margin. */
export const PAGE_FOOT_MM = 8;

/** The heights of the sheet's parts laid out as printed, in CSS pixels. */
export interface SheetMeasures {
  /** From the sheet's top to the top of its first line row (headings, identities, client, table heading). */
  firstRowTop: number;
  /** Each row of the lines table. */
  rowHeights: readonly number[];
  /** The lines table's heading row, repeated at the top of each further page. */
  headHeight: number;
  /** From the foot of the lines table to the end of the sheet's content: totals, amount in words, terms, signatures. */
  tailHeight: number;
}

export interface SheetPages {
  /** The rows (by index) that start a new page, in order. */
  breaks: number[];
  /** True when the totals and what follows them start a new page, as they do not fit under the last row. */
  tailBreak: boolean;
}

export const ONE_PAGE: SheetPages = { breaks: [], tailBreak: false };

/**
 * Pages of `pageHeight` pixels (what a page may fill): each page holds whole
 * rows, the next page starting with the table's heading; a row taller than a
 * page is left alone on its page. The totals and everything after them stay
 * together, after the last row when they fit there, else on a page of their
 * own.
 */
export function paginate(m: SheetMeasures, pageHeight: number): SheetPages {
  const breaks: number[] = [];
  let y = m.firstRowTop;
  let rowsOnPage = 0;
  m.rowHeights.forEach((height, i) => {
    if (rowsOnPage > 0 && y + height > pageHeight) {
      breaks.push(i);
      y = m.headHeight;
      rowsOnPage = 0;
    }
    y += height;
    rowsOnPage += 1;
  });
  return { breaks, tailBreak: y + m.tailHeight > pageHeight };
}

/** The rows cut at `breaks`: one list a page. */
export function splitRows<T>(rows: readonly T[], breaks: readonly number[]): T[][] {
  const starts = [0, ...breaks.filter((b) => b > 0 && b < rows.length)];
  return starts.map((start, k) => rows.slice(start, starts[k + 1] ?? rows.length));
}
