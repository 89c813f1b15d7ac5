import type { UsbCardKey } from './fr';

export const usbCardAr: Record<UsbCardKey, string> = {
  'set.usb.title': 'النسخ الاحتياطي على مفتاح USB',
  'set.usb.desc':
    'أدخِل مفتاح USB: سيقترح عليك التطبيق تلقائيًا استخدامه مجلدًا للنسخ الاحتياطي. يمكنك أيضًا اختياره يدويًا أدناه.',
  'set.usb.scan': 'اكتشاف مفاتيح USB',
  'set.usb.none': 'لم يُكتشف أي مفتاح USB.',
  'set.usb.scan_fail': 'تعذّر اكتشاف الأقراص القابلة للإزالة.',
  'set.usb.no_label': 'بلا اسم',
  'set.usb.read_only': 'للقراءة فقط',
  'set.usb.use': 'استخدامه للنسخ الاحتياطي',
  'set.usb.set': 'سيُحفظ النسخ الاحتياطي التلقائي في: {folder}',
  'set.usb.set_fail': 'تعذّر استخدام هذا القرص للنسخ الاحتياطي.',
};
