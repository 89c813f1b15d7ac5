import type { SettingsKey } from './fr';

// Arabic texts of the Settings screen's backup card.
export const settingsAr: Record<SettingsKey, string> = {
  'set.backup.title': 'النسخ الاحتياطي للبيانات',
  'set.backup.export': 'تصدير',
  'set.backup.import': 'استيراد',
  'set.backup.busy': 'جارٍ المعالجة…',
  'set.import.title': 'استيراد البيانات',
  'set.import.msg':
    'سيقوم الاستيراد بدمج بيانات الملف مع بياناتك الحالية:\n- ستُحفظ بياناتك الحالية.\n- ستُضاف السجلات الجديدة فقط.\n\nهل تريد المتابعة؟',
  'set.import.confirm': 'نعم، استورد',
};
