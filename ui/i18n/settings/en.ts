import type { SettingsKey } from './fr';

// English texts of the Settings screen's backup card.
export const settingsEn: Record<SettingsKey, string> = {
  'set.backup.title': 'Data backup',
  'set.backup.export': 'Export',
  'set.backup.import': 'Import',
  'set.backup.busy': 'Processing…',
  'set.import.title': 'Import data',
  'set.import.msg':
    'The import will MERGE the file data with your current data:\n- Your existing data will be kept.\n- Only new records will be added.\n\nDo you want to continue?',
  'set.import.confirm': 'Yes, import',
};
