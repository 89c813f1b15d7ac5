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
  'login.username': "Nom d'utilisateur",
  'login.password': 'Mot de passe',
  'login.submit': 'Se connecter',
  'login.brand_slogan': 'Gérez votre stock, même hors ligne.',
  'login.brand_footer': 'Factures · Devis · Stock · Clients',
  'login.invalid': "Nom d'utilisateur ou mot de passe incorrect.",
  'login.offline': 'Serveur distant injoignable. Vérifiez la connexion ou l’URL.',
  'login.forgot': 'Mot de passe oublié ?',
  'login.recover': "Récupérer l'accès",
  'login.new_username': "Nouveau nom d'utilisateur",
  'login.new_password': 'Nouveau mot de passe',
  'login.reset_submit': 'Choisir une sauvegarde et réinitialiser',
  'login.reset_busy': 'Traitement...',
  'login.reset_error': 'Échec de la récupération.',
  'login.backend_configured': "Le serveur distant est configuré : la récupération locale n'est pas disponible.",
  'login.recover_help':
    'Pour prouver que les données vous appartiennent, sélectionnez un fichier de sauvegarde Ormatis (.json) déjà exporté depuis cette application, puis définissez de nouveaux identifiants.',
  'login.default_hint':
    'Nouvelle installation : connectez-vous avec les identifiants par défaut, puis changez-les dans Paramètres.',
  'login.show_pw': 'Afficher le mot de passe',
  'login.hide_pw': 'Masquer le mot de passe',

  'set.credentials.title': 'Identifiants de connexion',
  'set.credentials.desc': "Ces identifiants sont utilisés pour accéder à l'application.",
  'set.credentials.keep_password': 'Laisser vide pour garder le mot de passe actuel',
  'set.backend.title': 'Serveur distant (backend)',
  'set.backend.desc_a': "URL de l'API (ex. ",
  'set.backend.desc_b':
    "). Laissez vide pour utiliser le mode local (hors ligne). Aucun mot de passe base de données n'est requis ici.",
  'set.backend.url': 'URL du backend',
  'set.err.username_empty': "Le nom d'utilisateur ne peut pas être vide.",
  'set.err.password_empty': 'Le mot de passe ne peut pas être vide.',
  'set.err.creds_ok': 'Identifiants mis à jour.',
  'set.err.creds_save': "Erreur lors de l'enregistrement des identifiants.",
} as const satisfies Record<string, string>;

export type MessageKey = keyof typeof fr;
