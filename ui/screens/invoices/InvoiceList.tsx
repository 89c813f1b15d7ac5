import { DocumentList } from '../documents/DocumentList';
import { invoiceListKind } from './kind';

/** The invoices with those fallen due; filters them and deletes them. */
export default function InvoiceList() {
  return <DocumentList kind={invoiceListKind} />;
}
