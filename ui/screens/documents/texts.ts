import { documentsMessages } from '../../i18n/documents';
import { invoicesMessages } from '../../i18n/invoices';
import { addMessages } from '../../i18n/tables';

// The printed sheets' texts (the invoice's, and the quote's and delivery
// note's) come with the sheet's code: it imports this module first.
addMessages(invoicesMessages);
addMessages(documentsMessages);
