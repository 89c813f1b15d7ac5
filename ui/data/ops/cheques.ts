import {
  addChequePaymentOn,
  removeChequeOn,
  removeChequePaymentOn,
  saveChequeOn,
  type ChequeFields,
} from '../rules/cheques';
import { transaction } from '../store/transaction';

// The cheques' writes, each one unit: a failure anywhere writes nothing.

/** Creates or edits a cheque (status and client paid amounts follow on an edit); the cheque's id. */
export function saveCheque(save: { editingId: number | null; fields: ChequeFields }): Promise<number> {
  return transaction((tx) => saveChequeOn(tx, save));
}

/** Deletes a cheque with its versements and takes what they paid back from its client. */
export function removeCheque(chequeId: number): Promise<boolean> {
  return transaction((tx) => removeChequeOn(tx, chequeId));
}

/** Records a versement on a cheque, with its status and its client's paid amount; the cheque's status after. */
export function addChequePayment(payment: {
  chequeId: number;
  amount: number;
  date: string;
  method: string;
  note: string;
  createdAt: string;
}): Promise<string | undefined> {
  return transaction((tx) => addChequePaymentOn(tx, payment));
}

/** Deletes a versement, with its cheque's status and its client's paid amount; the cheque's status after. */
export function removeChequePayment(paymentId: number): Promise<string | undefined> {
  return transaction((tx) => removeChequePaymentOn(tx, paymentId));
}
