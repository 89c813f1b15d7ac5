import { inventoryMessages } from '../../i18n/inventory';
import { suppliersMessages } from '../../i18n/suppliers';
import { addMessages } from '../../i18n/tables';

// The inventory's texts come with the area's code: every module that reads
// them imports this one first. The product form's supplier choice is labelled
// with a suppliers' text.
addMessages(inventoryMessages);
addMessages(suppliersMessages);
