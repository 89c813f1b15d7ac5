import { type DependencyList, type RefObject, useEffect, useLayoutEffect, useState } from 'react';
import { flushSync } from 'react-dom';
import { type SheetPages, mmToPx, PAGE_FOOT_MM, paginate, PRINT_HEIGHT_MM } from './sheetPages';

// A sheet's pages, from its parts measured as printed. The sheet is first
// drawn with one lines table; before the screen is painted it is laid out
// at the printed width (class `doc-measure`, see sheet.css), its parts are
// measured, and it is drawn again cut into pages. It is measured again when
// its content changes, when a face it uses has loaded (the Arabic face loads
// only once Arabic text shows) and just before printing.

export interface SheetLayout {
  pages: SheetPages;
  /** The lines table's column widths, as printed, for every page's table; none where nothing was laid out. */
  columns: string[] | null;
}

export const pageCount = (pages: SheetPages) => 1 + pages.breaks.length + (pages.tailBreak ? 1 : 0);

const box = (el: Element | null | undefined) => el?.getBoundingClientRect();

function measure(doc: HTMLElement): SheetLayout {
  doc.classList.add('doc-measure');
  try {
    const sheet = doc.querySelector('.sheet');
    const table = doc.querySelector<HTMLTableElement>('table.lines');
    const end = box(doc.querySelector('.sheet-end'));
    const top = box(sheet)?.top ?? 0;
    const head = box(table?.tHead);
    const tableBox = box(table);
    const rows = [...(table?.tBodies[0]?.rows ?? [])].map((row) => row.getBoundingClientRect());
    const pages = paginate(
      {
        firstRowTop: (rows[0]?.top ?? head?.bottom ?? 0) - top,
        rowHeights: rows.map((row) => row.height),
        headHeight: head?.height ?? 0,
        tailHeight: end && tableBox ? end.bottom - tableBox.bottom : 0,
      },
      mmToPx(PRINT_HEIGHT_MM - PAGE_FOOT_MM),
    );
    const width = tableBox?.width ?? 0;
    const cells = [...(table?.tHead?.rows[0]?.cells ?? [])];
    const columns =
      width > 0 ? cells.map((cell) => `${((cell.getBoundingClientRect().width / width) * 100).toFixed(3)}%`) : null;
    return { pages, columns };
  } finally {
    doc.classList.remove('doc-measure');
  }
}

/** The sheets on screen, measured again by `paginateSheets`. */
const remeasurers = new Set<() => void>();

/** Measures every sheet on screen again, at once: called just before printing. */
export function paginateSheets(): void {
  for (const remeasure of remeasurers) remeasure();
}

/** The pages of the sheet whose root is `doc`; null while it is drawn whole for measuring. */
export function useSheetLayout(doc: RefObject<HTMLElement | null>, content: DependencyList): SheetLayout | null {
  const [layout, setLayout] = useState<SheetLayout | null>(null);
  // New content: drawn whole once more, then measured.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => setLayout(null), content);
  useLayoutEffect(() => {
    if (layout === null && doc.current) setLayout(measure(doc.current));
  }, [layout, doc]);
  useEffect(() => {
    const remeasure = () => flushSync(() => setLayout(null));
    remeasurers.add(remeasure);
    const fonts = document.fonts as FontFaceSet | undefined;
    fonts?.addEventListener?.('loadingdone', remeasure);
    window.addEventListener('beforeprint', remeasure);
    return () => {
      remeasurers.delete(remeasure);
      fonts?.removeEventListener?.('loadingdone', remeasure);
      window.removeEventListener('beforeprint', remeasure);
    };
  }, []);
  return layout;
}
