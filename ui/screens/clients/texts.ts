import { clientsMessages } from '../../i18n/clients';
import { addMessages } from '../../i18n/tables';

// The clients' texts come with the area's code: every module that reads
// them imports this one first.
addMessages(clientsMessages);
