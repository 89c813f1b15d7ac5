// French texts of the Settings screen's USB card (set.usb.*).
export const usbCardFr = {
  'set.usb.title': 'Sauvegarde sur clé USB',
  'set.usb.desc':
    "Branchez une clé USB : l'application vous proposera automatiquement de l'utiliser comme dossier de sauvegarde. Vous pouvez aussi la choisir manuellement ci-dessous.",
  'set.usb.scan': 'Détecter les clés USB',
  'set.usb.none': 'Aucune clé USB détectée.',
  'set.usb.scan_fail': 'Impossible de détecter les lecteurs amovibles.',
  'set.usb.no_label': 'Sans nom',
  'set.usb.read_only': 'Lecture seule',
  'set.usb.use': 'Utiliser pour la sauvegarde',
  'set.usb.set': 'Sauvegarde automatique enregistrée sur : {folder}',
  'set.usb.set_fail': "Impossible d'utiliser ce lecteur pour la sauvegarde.",
} as const;

export type UsbCardKey = keyof typeof usbCardFr;
