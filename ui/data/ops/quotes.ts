import { deleteQuoteOn } from '../rules/quotes';
import { transaction } from '../store/transaction';

/** Deletes a quote with its meta and discount rows as one unit. */
export function deleteQuote(quoteId: number): Promise<void> {
  return transaction((tx) => deleteQuoteOn(tx, quoteId));
}
