import { localDateText } from './dates';

// Period keys of the local calendar: days as stored ("2025-03-31"), months as
// year-month ("2025-03"), years as four digits. Every key is made from a
// (year, month, day) triple on the local calendar, never by adding
// milliseconds (a day is not 24 hours across a clock change) nor by moving
// the month of a date that may be the 31st (which would skip February).

const pad = (n: number, width: number) => String(n).padStart(width, '0');

/** The year-month key of a month given as a year and a month index (0 = January); the index may run past either end. */
export function monthKey(year: number, monthIndex: number): string {
  const first = new Date(2000, 0, 1);
  first.setFullYear(year, monthIndex, 1);
  return `${pad(first.getFullYear(), 4)}-${pad(first.getMonth() + 1, 2)}`;
}

/** The local day `offset` calendar days from `now`'s day (negative for the past). */
export function dayKey(now: Date, offset: number): string {
  const day = new Date(2000, 0, 1);
  day.setFullYear(now.getFullYear(), now.getMonth(), now.getDate() + offset);
  return localDateText(day);
}

/** The keys of the `count` days ending with today, oldest first. */
export function lastDays(now: Date, count: number): string[] {
  return Array.from({ length: count }, (_, i) => dayKey(now, i - count + 1));
}

/** The keys of the `count` calendar months ending with the current one, oldest first. */
export function lastMonths(now: Date, count: number): string[] {
  return Array.from({ length: count }, (_, i) => monthKey(now.getFullYear(), now.getMonth() + i - count + 1));
}

/** The keys of the `count` years ending with the current one, oldest first. */
export function lastYears(now: Date, count: number): string[] {
  return Array.from({ length: count }, (_, i) => pad(now.getFullYear() + i - count + 1, 4));
}

export interface PeriodKeys {
  today: string;
  yesterday: string;
  month: string;
  previousMonth: string;
  year: string;
  previousYear: string;
}

/** Today, yesterday, this and last month, this and last year, in local time at `now`. */
export function periodKeys(now: Date): PeriodKeys {
  return {
    today: dayKey(now, 0),
    yesterday: dayKey(now, -1),
    month: monthKey(now.getFullYear(), now.getMonth()),
    previousMonth: monthKey(now.getFullYear(), now.getMonth() - 1),
    year: pad(now.getFullYear(), 4),
    previousYear: pad(now.getFullYear() - 1, 4),
  };
}
