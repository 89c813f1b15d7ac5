import { invoicesMessages } from '../../i18n/invoices';
import { addMessages } from '../../i18n/tables';

// The invoice texts come with the invoice screens' code: every module that
// reads them imports this one first.
addMessages(invoicesMessages);
