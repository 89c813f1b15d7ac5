import { cartMessages } from '../../i18n/cart';
import { chequesMessages } from '../../i18n/cheques';
import { clientsMessages } from '../../i18n/clients';
import { deliveryNotesMessages } from '../../i18n/delivery-notes';
import { documentsMessages } from '../../i18n/documents';
import { inventoryMessages } from '../../i18n/inventory';
import { addMessages } from '../../i18n/tables';

// The delivery-note texts come with its screens' code, with the shared texts
// they show: the sale's field labels and stock messages (cart), the product
// search (inventory) and the sheet's words.
addMessages(deliveryNotesMessages);
addMessages(cartMessages);
// The list's client, amount and status headings belong to the clients' and cheques' texts.
addMessages(clientsMessages);
addMessages(chequesMessages);
addMessages(inventoryMessages);
addMessages(documentsMessages);
