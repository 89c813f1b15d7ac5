import { chequesMessages } from '../../i18n/cheques';
import { clientsMessages } from '../../i18n/clients';
import { suppliersMessages } from '../../i18n/suppliers';
import { addMessages } from '../../i18n/tables';

// The cheques' texts come with the area's code: every module that reads them
// imports this one first. The screen also shows the client search label and
// the suppliers' e-mail and phone labels, kept in their own volumes.
addMessages(chequesMessages);
addMessages(clientsMessages);
addMessages(suppliersMessages);
