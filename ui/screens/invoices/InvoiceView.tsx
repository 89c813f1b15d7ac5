import './texts';
import { entityApi } from '../../data/store/entityApi';
import { DocumentView } from '../documents/DocumentView';

const STATUSES = ['draft', 'pending', 'paid', 'overdue'] as const;

const TEXTS = {
  back: 'invv.back',
  title: 'invv.title',
  detail: 'invv.subtitle',
  forClient: 'invv.subtitle_client',
  status: 'invv.status',
  print: 'invv.print',
};

/** An invoice's printable sheet, its status select and the print button. */
export default function InvoiceView() {
  return (
    <DocumentView
      kind="invoice"
      screen="invoice-sheet"
      backTo="/invoices"
      backWhileLoading={false}
      texts={TEXTS}
      numberColumn="invoice_number"
      statuses={STATUSES}
      statusText={(s) => `invv.${s}`}
      saveStatus={(id, next) => entityApi.update('invoices', id, { status: next })}
      failureLog="[VORN] status update failed"
    />
  );
}
