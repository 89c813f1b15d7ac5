/**
 * Prints the page through the web view's print function with the document's
 * number as the page title, which names the printed file; the title is put
 * back as soon as printing returns.
 */
export function printDocument(number: string): void {
  const title = document.title;
  document.title = number;
  try {
    window.print();
  } finally {
    document.title = title;
  }
}
