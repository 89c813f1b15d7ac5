import { aboutMessages } from '../../i18n/about';
import { helpMessages } from '../../i18n/help';
import { addMessages } from '../../i18n/tables';

// The About screen's texts come with its code: its update card's texts, and
// the help centre's texts, since the product card shows the help's answer
// on the version. Every module that reads them imports this one first.
addMessages(aboutMessages);
addMessages(helpMessages);
