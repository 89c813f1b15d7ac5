import './texts';
import { entityApi } from '../../data/store/entityApi';
import { DocumentView } from '../documents/DocumentView';

const STATUSES = ['draft', 'pending', 'accepted', 'rejected'] as const;

const TEXTS = {
  back: 'dev.back',
  title: 'dev.title',
  detail: 'dev.detail',
  forClient: 'dev.for_client',
  status: 'dev.status_label',
  print: 'dev.print',
};

/** A quote's printable sheet, its status select and the print button. */
export default function QuoteView() {
  // The quote's status is a record kept by hand: nothing else changes with it.
  return (
    <DocumentView
      kind="quote"
      screen="quote-sheet"
      backTo="/devis"
      texts={TEXTS}
      numberColumn="quote_number"
      statuses={STATUSES}
      statusText={(s) => `dev.status_${s}`}
      saveStatus={(id, next) => entityApi.update('quotes', id, { status: next })}
      failureLog="[VORN] quote status update failed"
    />
  );
}
