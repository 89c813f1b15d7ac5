import { deliveryNotesMessages } from '../../i18n/delivery-notes';
import { helpMessages } from '../../i18n/help';
import { addMessages } from '../../i18n/tables';

// The help texts come with the help area's code, loaded on the first visit of
// /help, rather than with the page's first load: every module that reads them
// imports this one first. Its delivery-note links take their labels from the
// delivery notes' own volume.
addMessages(helpMessages);
addMessages(deliveryNotesMessages);
