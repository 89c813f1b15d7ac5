// French texts of the Settings screen's backup card (set.backup.*, set.import.*).
export const settingsFr = {
  'set.backup.title': 'Sauvegarde des données',
  'set.backup.export': 'Exporter',
  'set.backup.import': 'Importer',
  'set.backup.busy': 'Traitement en cours…',
  'set.import.title': 'Importer des données',
  'set.import.msg':
    "L'import va FUSIONNER les données du fichier avec vos données actuelles :\n- Vos données existantes seront conservées.\n- Seuls les enregistrements nouveaux seront ajoutés.\n\nVoulez-vous continuer ?",
  'set.import.confirm': 'Oui, importer',
} as const;

export type SettingsKey = keyof typeof settingsFr;
