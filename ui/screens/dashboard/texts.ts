import { dashboardMessages } from '../../i18n/dashboard';
import { addMessages } from '../../i18n/tables';

// The texts of the dashboard and the stock alerts come with this area's code:
// every module that reads them imports this one first.
addMessages(dashboardMessages);
