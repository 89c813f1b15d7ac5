import { reportsMessages } from '../../i18n/reports';
import { addMessages } from '../../i18n/tables';

// The report texts come with this area's code: every module that reads them
// imports this one first.
addMessages(reportsMessages);
