import { DocumentEditor } from '../documents/DocumentEditor';
import { quoteEditorKind } from './kind';

/** A new quote for a client, valid until a date. */
export default function QuoteEditor() {
  return <DocumentEditor kind={quoteEditorKind} />;
}
