// French texts of the USB drive prompt and notices shown while logged in (usb.*).
export const usbFr = {
  'usb.prompt_title': 'Clé USB détectée',
  'usb.prompt_msg':
    'Une clé USB a été détectée : {drive}.\n\nVoulez-vous l’utiliser comme dossier de sauvegarde automatique ? Un dossier « Tavrune Manager Backup » y sera créé.',
  'usb.prompt_confirm': 'Oui, utiliser cette clé',
  'usb.prompt_cancel': 'Non merci',
  'usb.set_ok': 'Sauvegarde automatique enregistrée sur : {folder}',
  'usb.set_fail': "Impossible d'utiliser cette clé pour la sauvegarde.",
  'usb.read_only': 'La clé {drive} est en lecture seule et ne peut pas être utilisée.',
  'usb.fallback':
    'Dossier de sauvegarde {folder} introuvable (clé USB retirée ?). La sauvegarde a été enregistrée dans : {default}',
} as const;

export type UsbKey = keyof typeof usbFr;
