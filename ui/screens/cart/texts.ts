import { cartMessages } from '../../i18n/cart';
import { clientsMessages } from '../../i18n/clients';
import { addMessages } from '../../i18n/tables';

// The counter sale's texts come with its screens: every module that reads
// them imports this one first. The checkout's client picker also shows the
// clients' search label, kept in their own volume.
addMessages(cartMessages);
addMessages(clientsMessages);
