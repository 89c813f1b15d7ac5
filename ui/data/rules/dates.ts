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
