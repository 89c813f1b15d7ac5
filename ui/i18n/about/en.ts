import type { AboutKey } from './fr';

// English texts of the About screen's update card.
export const aboutEn: Record<AboutKey, string> = {
  'set.update.title': 'Application updates',
  'set.update.desc_a':
    'Check whether a new version of Tavrune Manager is available. Updates are downloaded and installed automatically, without losing your data. Current version:',
  'set.update.desc_b': '.',
  'set.update.downloading': 'Downloading the update…',
  'set.update.checking': 'Checking…',
  'set.update.check': 'Check for updates',
  'set.update.install_version': 'Install version {version}',
  'set.update.uptodate': 'You are using the latest version.',
  'set.update.available': 'Version {version} available',
  'set.update.check_failed': 'The check failed. Check your Internet connection and try again.',
  'set.update.desktop_only': 'Automatic updates are available only in the desktop application.',
  'set.update.toast_uptodate': 'You are already using the latest version ({version}).',
  'set.update.toast_available': 'A new version ({version}) is available.',
  'set.update.toast_desktop': 'Updates are available in the desktop application.',
  'set.update.toast_check_fail': 'Unable to check for updates.',
  'set.update.install_title': 'Install the update',
  'set.update.install_msg':
    'The application will download the new version and restart to install it.\n\nYour data is kept. Do you want to continue?',
  'set.update.install_now': 'Install now',
  'set.update.later': 'Later',
  'set.update.installed': 'Update installed. Restarting…',
  'set.update.install_fail': 'Failed to install the update.',
};
