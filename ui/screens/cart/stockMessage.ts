import type { Shortfall } from '../../data/rules/checkout';
import { textIsolate } from '../../shell/format';

type Translate = (key: string, vars?: Record<string, unknown>) => string;

/**
 * The refusal of a sale above the stock: the first line, one line per short
 * product (its numbers as stored, 2.5 rather than 2,5), then the advice.
 */
export function stockMessage(t: Translate, short: readonly Shortfall[]): string {
  const lines = short.map((s) =>
    t('bl.stock_error_line', {
      name: textIsolate(s.name),
      requested: String(s.requested),
      available: String(s.available),
    }),
  );
  return `${t('bl.stock_error_prefix')}${lines.join('\n')}${t('bl.stock_error_suffix')}`;
}
