// The help centre's fifteen sections and their items, in display order. Each
// item is its answer's layout (see layout.ts); the texts are the message keys
// help.sS.title, help.sS.iN.q, .k and the parts the layout names, where S and
// N are the positions (from 1) of the section and of the item.
export const HELP_TABLE: readonly (readonly string[])[] = [
  // s1: getting started
  [
    'a1 / bullets li1; li2; li3; li4 / paragraph a2',
    'a1 / paragraph a2 + link /settings (common.settings) + a3',
    'a1 / paragraph a2',
    'a',
    'a',
    'a1 + link /inventory (nav.inventory) + a2 / bullets li1; li2; li3',
  ],
  // s2: the dashboard
  ['a1 + link / (nav.dashboard) + a2 / bullets li1; li2; li3; li4; li5; li6 / paragraph a3'],
  // s3: products and stock
  [
    'a1 + link /inventory (nav.inventory) + a2 / bullets li1; li2; li3; li4; li5; li6; li7 / paragraph a3',
    'a1 + link /inventory (nav.inventory) + a2 / paragraph a3',
    'a',
    'a1 + link /alerts (nav.alerts) + a2',
    'a1 + link /products (nav.products) + a2 + link /cart (nav.cart) + a3',
  ],
  // s4: selling
  [
    'a1 / numbered list li1 + link /products (nav.products) + li2; li3 + link /cart (nav.cart) + li4; li5; li6 / paragraph a2',
    'a1 + link /cart (nav.cart) + a2',
    'a1 / bullets li1; li2; li3 / paragraph a2',
  ],
  // s5: clients
  [
    'a1 + link /clients (nav.clients) + a2',
    'a1 + link /clients (nav.clients) + a2',
    'a1 / paragraph a2',
    'a',
    'a1 / paragraph a2',
  ],
  // s6: suppliers
  ['a1 + link /suppliers (nav.suppliers) + a2 / paragraph a3'],
  // s7: cheques
  ['a1 + link /cheques (nav.cheques) + a2', 'a', 'a1 / paragraph a2', 'a1 / paragraph a2'],
  // s8: invoices, quotes and delivery notes
  [
    'a',
    'a1 + link /nouvelle-facture (nav.new_invoice) + a2 / paragraph a3',
    'a1 + link /invoices (nav.invoices) + a2 / paragraph a3',
    'a1 + link /devis (nav.quotes) + a2',
    'a1 + link /bons-livraison/new (bl.new) + a2 / paragraph a3',
    'a',
    'a1 + link /bons-livraison (bl.title) + a2 / paragraph a3',
  ],
  // s9: company information
  ['a1 + link /invoice-settings (nav.business_info) + a2 / paragraph a3'],
  // s10: reports
  ['a1 + link /reports (nav.reports) + a2', 'a1 + link /reports (nav.reports) + a2 / paragraph a3'],
  // s11: backing up
  [
    'a1 + link /settings (common.settings) + a2 / bullets li1; li2; li3; li4; li5',
    'a1 + link /settings (common.settings) + a2 / paragraph a3',
    'a',
    'a',
    'a1 / numbered list li1; li2; li3; li4 / paragraph a2',
    'a1 / numbered list li1; li2; li3; li4 / paragraph a2',
  ],
  // s12: viewing on a phone
  ['a1 + link /settings (common.settings) + a2 / paragraph a3', 'a'],
  // s13: the remote server
  ['a1 / paragraph a2 + link /settings (common.settings) + a3', 'a'],
  // s14: settings
  [
    'a1 + link /settings (common.settings) + a2 / bullets li1; li2; li3; li4',
    'a1 + link /settings (common.settings) + a2',
  ],
  // s15: frequently asked questions
  ['a', 'a', 'a', 'a1 + link /products (nav.products) + a2 + link /inventory (nav.inventory) + a3', 'a'],
];

/** Items whose links are followed by a blank as well as preceded by one. */
export const BLANK_AFTER_LINK: ReadonlySet<string> = new Set(['s1.i2', 's13.i1']);
