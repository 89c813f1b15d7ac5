import { usbCardMessages } from '../i18n/usbCard';
import { addMessages } from '../i18n/tables';

// The USB card's texts come with the Settings screen.
addMessages(usbCardMessages);
