import { usbMessages } from '../i18n/usb';
import { addMessages } from '../i18n/tables';

// The USB prompt and notices are needed from the login on, before the
// Settings screen is ever opened: every module that shows them imports this one.
addMessages(usbMessages);
