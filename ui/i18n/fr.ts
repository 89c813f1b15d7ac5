// French: the reference table. Every other table holds exactly these keys
// (English adds `lang.en`), in the same order.
export const fr = {
  'boot.db_error': "Impossible d'ouvrir la base de données. Fermez l'application puis relancez-la.",

  'common.save': 'Enregistrer',
  'common.cancel': 'Annuler',
  'common.close': 'Fermer',
  'common.delete': 'Supprimer',
  'common.edit': 'Modifier',
  'common.search': 'Rechercher',
  'common.remise_dhs': 'Remise (Dhs)',
  'common.logout': 'Déconnexion',
  'common.settings': 'Paramètres',
  'common.help': 'Aide',
  'common.about': 'À propos',
  'common.connecting': 'Connexion...',

  'nav.dashboard': 'Tableau de bord',
  'nav.inventory': 'Tavrune',
  'nav.clients': 'Clients',
  'nav.cheques': 'Chèques',
  'nav.suppliers': 'Fournisseurs',
  'nav.alerts': 'Alertes stock',
  'nav.reports': 'Rapports',
  'nav.cart_section': 'Panier',
  'nav.products': 'Produits',
  'nav.cart': 'Panier',
  'nav.invoice_section': 'Facturation',
  'nav.delivery_notes': 'Bons de livraison',
  'nav.new_delivery_note': 'Nouveau bon de livraison',
  'nav.invoices': 'Factures',
  'nav.quotes': 'Devis',
  'nav.business_info': 'Infos entreprise',
  'nav.new_invoice': 'Nouvelle facture',
  'nav.tagline': 'Gestion de tavrune & facturation',
  'nav.rights': '© {year} Tavrune Manager. Tous droits réservés.',

  'lang.label': 'Langue',
  'lang.fr': 'Français',
  'lang.ar': 'العربية',

  'sel.no_results': 'Aucun résultat',

  'quit.title': 'Quitter Tavrune Manager',
  'quit.msg':
    'Voulez-vous vraiment quitter l’application ?\n\nToutes vos données sont déjà enregistrées et seront conservées.',
  'quit.confirm': 'Quitter',

  'login.title': 'Connexion',
  'login.subtitle': 'Connectez-vous pour continuer',
} as const satisfies Record<string, string>;

export type MessageKey = keyof typeof fr;
