import type { UsbKey } from './fr';

export const usbAr: Record<UsbKey, string> = {
  'usb.prompt_title': 'تم اكتشاف مفتاح USB',
  'usb.prompt_msg':
    'تم اكتشاف مفتاح USB: {drive}.\n\nهل تريد استخدامه مجلدًا للنسخ الاحتياطي التلقائي؟ سيُنشأ عليه مجلد «Tavrune Manager Backup».',
  'usb.prompt_confirm': 'نعم، استخدم هذا المفتاح',
  'usb.prompt_cancel': 'لا، شكرًا',
  'usb.set_ok': 'سيُحفظ النسخ الاحتياطي التلقائي في: {folder}',
  'usb.set_fail': 'تعذّر استخدام هذا المفتاح للنسخ الاحتياطي.',
  'usb.read_only': 'المفتاح {drive} للقراءة فقط ولا يمكن استخدامه.',
  'usb.fallback': 'مجلد النسخ الاحتياطي {folder} غير موجود (هل أُزيل مفتاح USB؟). حُفظت النسخة الاحتياطية في: {default}',
};
