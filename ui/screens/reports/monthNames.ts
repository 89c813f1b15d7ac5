import type { Lang } from '../../i18n/lang';
import type { MonthRef } from './reportModel';

/**
 * The month's name in the interface language, from the platform's date
 * formatting; the year is added with plain digits, the same in every language.
 */
export function monthName(lang: Lang, month: MonthRef, style: 'short' | 'long'): string {
  if (month.year === undefined || month.monthIndex === undefined) return month.key;
  const format = new Intl.DateTimeFormat(lang, { month: style });
  return format.format(new Date(2000, month.monthIndex, 15));
}

/** "mars 2025", "March 2025": the long name and the year; a stored key that is no month as it is. */
export function monthAndYear(lang: Lang, month: MonthRef): string {
  if (month.year === undefined) return month.key;
  return `${monthName(lang, month, 'long')} ${month.year}`;
}
