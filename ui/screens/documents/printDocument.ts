import { paginateSheets } from './sheetLayout';

/** How long the window is given to hear of the new title before printing. */
const TITLE_SETTLE_MS = 100;

/**
 * Prints the page through the web view's print function with the document's
 * number as the page title, which names the printed file; the title is put
 * back as soon as printing returns. The window learns of a title change a
 * moment after the page makes it, and the print request would overtake it,
 * so printing starts once the new title has had time to reach the window,
 * and once the page's fonts have loaded: a sheet printed before its own face
 * is there would print in a fall-back face, embedded whole in the PDF.
 */
export async function printDocument(number: string): Promise<void> {
  const title = document.title;
  document.title = number;
  try {
    await Promise.all([new Promise((resolve) => setTimeout(resolve, TITLE_SETTLE_MS)), document.fonts?.ready]);
    // The sheet as it is now, its faces loaded, cut into the pages it prints on.
    paginateSheets();
    window.print();
  } finally {
    document.title = title;
  }
}
