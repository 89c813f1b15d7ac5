import { saveBusinessInfoOn, type BusinessForm } from '../rules/businessInfo';
import { transaction } from '../store/transaction';

/** Saves the business information as one unit: all four tables or none. */
export function saveBusinessInfo(form: BusinessForm): Promise<void> {
  return transaction((tx) => saveBusinessInfoOn(tx, form));
}
