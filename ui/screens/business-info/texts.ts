import { businessInfoMessages } from '../../i18n/business-info';
import { addMessages } from '../../i18n/tables';

// The business information texts come with the screen's code: every module
// that reads them imports this one first.
addMessages(businessInfoMessages);
