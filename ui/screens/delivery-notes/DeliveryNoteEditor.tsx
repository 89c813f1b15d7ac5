import { DocumentEditor } from '../documents/DocumentEditor';
import { deliveryNoteEditorKind } from './kind';

/** A new delivery note for a client (`?client=`), taking its goods out of stock unless a draft. */
export default function DeliveryNoteEditor() {
  return <DocumentEditor kind={deliveryNoteEditorKind} />;
}
