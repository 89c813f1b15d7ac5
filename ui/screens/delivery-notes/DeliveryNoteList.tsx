import { DocumentList } from '../documents/DocumentList';
import { deliveryNoteListKind } from './kind';

/** The delivery notes, delivered first; the invoice link, filters, deletes that put stock back. */
export default function DeliveryNoteList() {
  return <DocumentList kind={deliveryNoteListKind} />;
}
