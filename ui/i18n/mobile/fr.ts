// French texts of the Settings screen's phone consultation card (set.mobile.*).
export const mobileFr = {
  'set.mobile.title': 'Consultation mobile',
  'set.mobile.desc_a': "Permet à un téléphone / une tablette sur le même WiFi d'afficher vos données en ",
  'set.mobile.desc_readonly': 'lecture seule',
  'set.mobile.desc_b':
    " (aucune modification possible) via son navigateur, sans rien installer. Ouvrez simplement l'adresse ci-dessous sur le téléphone.",
  'set.mobile.enable': 'Activer le serveur de consultation',
  'set.mobile.port': 'Port',
  'set.mobile.pin': 'Code PIN (optionnel)',
  'set.mobile.pin_placeholder': 'Laisser vide = accès libre',
  'set.mobile.started_btn': 'Démarré',
  'set.mobile.start': 'Démarrer',
  'set.mobile.stop': 'Arrêter',
  'set.mobile.started': 'Serveur de consultation démarré.',
  'set.mobile.stopped': 'Serveur de consultation arrêté.',
  'set.mobile.start_fail': 'Impossible de démarrer le serveur.',
  'set.mobile.error': 'Erreur.',
  'set.mobile.active': 'Serveur actif sur le port {port}',
  'set.mobile.scan': "Scannez avec l'appareil photo du téléphone",
  'set.mobile.address_label': 'Adresse à ouvrir sur le téléphone',
  'set.mobile.pin_required': 'Un code PIN est requis pour accéder aux données.',
  'set.mobile.offline': "Le serveur est arrêté. Activez-le pour afficher le QR code et l'adresse de consultation.",
} as const;

export type MobileKey = keyof typeof mobileFr;
