import { DocumentList } from '../documents/DocumentList';
import { quoteListKind } from './kind';

/** The quotes with those expiring while pending; filters them and deletes them. */
export default function QuoteList() {
  return <DocumentList kind={quoteListKind} />;
}
