import { cartMessages } from '../../i18n/cart';
import { addMessages } from '../../i18n/tables';

// The counter sale's texts come with its screens: every module that reads
// them imports this one first.
addMessages(cartMessages);
