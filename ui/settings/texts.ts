import { settingsMessages } from '../i18n/settings';
import { addMessages } from '../i18n/tables';

// The Settings screen's texts come with its code, loaded on the first visit
// of /settings: every module that reads them imports this one first.
addMessages(settingsMessages);
