import type { MessageTable } from './tables';

// English: the French table's keys plus `lang.en`, in the same order.
export const en: MessageTable & { 'lang.en': string } = {
  'boot.db_error': 'The database could not be opened. Close the application and start it again.',

  'common.save': 'Save',
  'common.cancel': 'Cancel',
  'common.close': 'Close',
  'common.delete': 'Delete',
  'common.edit': 'Edit',
  'common.search': 'Search',
  'common.remise_dhs': 'Discount (Dhs)',
  'common.logout': 'Log out',
  'common.settings': 'Settings',
  'common.help': 'Help',
  'common.about': 'About',
  'common.connecting': 'Connecting...',

  'nav.dashboard': 'Dashboard',
  'nav.inventory': 'Inventory',
  'nav.clients': 'Clients',
  'nav.cheques': 'Cheques',
  'nav.suppliers': 'Suppliers',
  'nav.alerts': 'Stock alerts',
  'nav.reports': 'Reports',
  'nav.cart_section': 'Cart',
  'nav.products': 'Products',
  'nav.cart': 'Cart',
  'nav.invoice_section': 'Invoicing',
  'nav.delivery_notes': 'Delivery notes',
  'nav.new_delivery_note': 'New delivery note',
  'nav.invoices': 'Invoices',
  'nav.quotes': 'Quotes',
  'nav.business_info': 'Business info',
  'nav.new_invoice': 'New invoice',
  'nav.tagline': 'Store & invoicing management',
  'nav.rights': '© {year} Tavrune Manager. All rights reserved.',

  'lang.label': 'Language',
  'lang.fr': 'Français',
  'lang.ar': 'العربية',
  'lang.en': 'English',

  'sel.no_results': 'No results',

  'quit.title': 'Quit Tavrune Manager',
  'quit.msg': 'Do you really want to quit the application?\n\nAll your data is already saved and will be kept.',
  'quit.confirm': 'Quit',

  'login.title': 'Log in',
  'login.subtitle': 'Sign in to continue',
};
