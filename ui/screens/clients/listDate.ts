import { formatDate } from '../../shell/format';

/**
 * `formatDate` remembered per stored text: the list draws the same few
 * hundred dates again at every keystroke, and each fresh call builds a date
 * formatter.
 */
const dateTexts = new Map<string, string>();
export function listDate(text: string): string {
  let shown = dateTexts.get(text);
  if (shown === undefined) {
    shown = formatDate(text);
    if (dateTexts.size > 5000) dateTexts.clear();
    dateTexts.set(text, shown);
  }
  return shown;
}
