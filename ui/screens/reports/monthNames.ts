import type { Lang } from '../../i18n/lang';
import type { MonthRef } from './reportModel';

/**
 * The month's name in the interface language, from the platform's date
 * formatting; the year is added with plain digits, the same in every language.
 */
export function monthName(lang: Lang, month: MonthRef, style: 'short' | 'long'): string {
  if (month.year === undefined || month.monthIndex === undefined) return month.key;
  return monthFormat(lang, style).format(new Date(2000, month.monthIndex, 15));
}

/** One formatter per language and style: making one costs far more than using it. */
const formats = new Map<string, Intl.DateTimeFormat>();
function monthFormat(lang: Lang, style: 'short' | 'long'): Intl.DateTimeFormat {
  const key = `${lang} ${style}`;
  let format = formats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(lang, { month: style });
    formats.set(key, format);
  }
  return format;
}

/** "mars 2025", "March 2025": the long name and the year; a stored key that is no month as it is. */
export function monthAndYear(lang: Lang, month: MonthRef): string {
  if (month.year === undefined) return month.key;
  return `${monthName(lang, month, 'long')} ${month.year}`;
}
