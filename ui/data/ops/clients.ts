import {
  recordClientPaymentOn,
  removeClientPaymentOn,
  saveClientOn,
  saveInvoiceNoteOn,
  type ClientForm,
} from '../rules/clients';
import { transaction } from '../store/transaction';
import type { RowOf } from '../store/types';

// The clients' writes, each one unit: a failure anywhere writes nothing.

/** Saves the client with its extra and method rows; the client's id. */
export function saveClient(save: {
  editingId: number | null;
  form: ClientForm;
  hadMethodRow: boolean;
  today: string;
}): Promise<number> {
  return transaction((tx) => saveClientOn(tx, save));
}

/** Records a direct payment with the rise of its client's paid amount. */
export function recordClientPayment(payment: {
  clientId: number;
  amount: number;
  date: string;
  method: string;
  createdAt: string;
}): Promise<RowOf<'client_payments'>> {
  return transaction((tx) => recordClientPaymentOn(tx, payment));
}

/** Deletes a direct payment and takes its amount back from its client's paid amount. */
export function removeClientPayment(paymentId: number): Promise<boolean> {
  return transaction((tx) => removeClientPaymentOn(tx, paymentId));
}

/** Writes an invoice's note (see `noteToWrite` for what to write). */
export function saveInvoiceNote(invoiceId: number, notes: string): Promise<void> {
  return transaction((tx) => saveInvoiceNoteOn(tx, invoiceId, notes));
}
