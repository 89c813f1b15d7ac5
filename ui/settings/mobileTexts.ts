import { mobileMessages } from '../i18n/mobile';
import { addMessages } from '../i18n/tables';

// The consultation card's texts come with its code, loaded with the Settings
// screen: every module that reads them imports this one first.
addMessages(mobileMessages);
