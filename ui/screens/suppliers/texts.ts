import { suppliersMessages } from '../../i18n/suppliers';
import { addMessages } from '../../i18n/tables';

// The suppliers' texts come with the area's code: every module that reads
// them imports this one first.
addMessages(suppliersMessages);
