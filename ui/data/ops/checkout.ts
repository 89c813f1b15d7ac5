import { recordCounterSaleOn, type CounterSale, type CounterSaleOutcome } from '../rules/checkout';
import { transaction } from '../store/transaction';

/** Records a counter sale as one unit: the note and every stock change with it, or nothing (see `recordCounterSaleOn`). */
export function recordCounterSale(sale: CounterSale): Promise<CounterSaleOutcome> {
  return transaction((tx) => recordCounterSaleOn(tx, sale));
}
