type Translate = (key: string, vars?: Record<string, unknown>) => string;

/**
 * How often a period of `hours` runs, in words: minutes below an hour
 * (halves rounded up), "every hour" for exactly one, else the hours as a
 * plain number with a point ("1.5").
 */
export function frequencyText(hours: number, t: Translate): string {
  if (hours < 1) return t('set.every_min', { n: Math.floor(hours * 60 + 0.5) });
  if (hours === 1) return t('set.every_hour');
  return t('set.every_hours', { n: String(hours) });
}
