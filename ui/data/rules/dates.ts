// Dates are stored as ISO calendar dates and timestamps; a calendar date is a
// day of the local calendar, never a UTC instant.

/**
 * A stored calendar date ("2025-01-05", a local day) or timestamp as a Date;
 * an invalid Date for text that is neither, or a day that does not exist.
 */
export function parseStoredDate(text: string): Date {
  if (text.length === 10) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    if (!m) return new Date(NaN);
    const date = new Date(2000, 0, 1);
    // setFullYear, not the constructor, which reads years 0 to 99 as 1900 to 1999.
    date.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    // Reject dates that roll over, such as 2025-02-30.
    return date.getMonth() === Number(m[2]) - 1 ? date : new Date(NaN);
  }
  return new Date(text);
}

const pad = (n: number, width: number) => String(n).padStart(width, '0');

/** The local calendar day of a Date as stored: "2025-01-05". */
export function localDateText(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

/**
 * Today's local calendar date ("2025-01-05"): reports, stock restorations.
 * Screens take today's date only from this and `todayUtc`.
 */
export function todayLocal(now: Date = new Date()): string {
  return localDateText(now);
}

/** Today's calendar date in UTC: the editors' dates, the inventory's movements, the checkout. */
export function todayUtc(now: Date = new Date()): string {
  return `${pad(now.getUTCFullYear(), 4)}-${pad(now.getUTCMonth() + 1, 2)}-${pad(now.getUTCDate(), 2)}`;
}
