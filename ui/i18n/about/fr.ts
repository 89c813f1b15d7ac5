// French texts of the About screen's update card (set.update.*), merged into
// the French table when the screen loads.
export const aboutFr = {
  'set.update.title': "Mises à jour de l'application",
  'set.update.desc_a':
    'Vérifiez si une nouvelle version de Tavrune Manager est disponible. Les mises à jour sont téléchargées et installées automatiquement, sans perdre vos données. Version actuelle :',
  'set.update.desc_b': '.',
  'set.update.downloading': 'Téléchargement de la mise à jour…',
  'set.update.checking': 'Vérification…',
  'set.update.check': 'Vérifier les mises à jour',
  'set.update.install_version': 'Installer la version {version}',
  'set.update.uptodate': 'Vous utilisez la dernière version.',
  'set.update.available': 'Version {version} disponible',
  'set.update.check_failed': 'La vérification a échoué. Vérifiez votre connexion Internet et réessayez.',
  'set.update.desktop_only': "Les mises à jour automatiques sont disponibles uniquement dans l'application de bureau.",
  'set.update.toast_uptodate': 'Vous utilisez déjà la dernière version ({version}).',
  'set.update.toast_available': 'Une nouvelle version ({version}) est disponible.',
  'set.update.toast_desktop': "Les mises à jour sont disponibles dans l'application de bureau.",
  'set.update.toast_check_fail': 'Impossible de vérifier les mises à jour.',
  'set.update.install_title': 'Installer la mise à jour',
  'set.update.install_msg':
    "L'application va télécharger la nouvelle version et redémarrer pour l'installer.\n\nVos données sont conservées. Voulez-vous continuer ?",
  'set.update.install_now': 'Installer maintenant',
  'set.update.later': 'Plus tard',
  'set.update.installed': 'Mise à jour installée. Redémarrage…',
  'set.update.install_fail': "Échec de l'installation de la mise à jour.",
} as const satisfies Record<string, string>;

export type AboutKey = keyof typeof aboutFr;
