import { DocumentEditor } from '../documents/DocumentEditor';
import { invoiceEditorKind } from './editorKind';

/** A new invoice, from scratch or from a delivered note (`?fromBL=`), for a client (`?client=`). */
export default function InvoiceEditor() {
  return <DocumentEditor kind={invoiceEditorKind} />;
}
