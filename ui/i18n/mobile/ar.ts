import type { MobileKey } from './fr';

// Arabic texts of the Settings screen's phone consultation card.
export const mobileAr: Record<MobileKey, string> = {
  'set.mobile.title': 'العرض على الهاتف',
  'set.mobile.desc_a': 'يتيح لهاتف أو لوحة على نفس شبكة الواي فاي عرض بياناتك ',
  'set.mobile.desc_readonly': 'للقراءة فقط',
  'set.mobile.desc_b': ' (دون أي إمكانية للتعديل) عبر متصفحه، دون تثبيت أي شيء. افتح العنوان أدناه على الهاتف فقط.',
  'set.mobile.enable': 'تفعيل خادم العرض',
  'set.mobile.port': 'المنفذ',
  'set.mobile.pin': 'رمز PIN (اختياري)',
  'set.mobile.pin_placeholder': 'اتركه فارغًا = دخول حر',
  'set.mobile.started_btn': 'قيد التشغيل',
  'set.mobile.start': 'تشغيل',
  'set.mobile.stop': 'إيقاف',
  'set.mobile.started': 'تم تشغيل خادم العرض.',
  'set.mobile.stopped': 'تم إيقاف خادم العرض.',
  'set.mobile.start_fail': 'تعذّر تشغيل الخادم.',
  'set.mobile.error': 'خطأ.',
  'set.mobile.active': 'الخادم يعمل على المنفذ {port}',
  'set.mobile.scan': 'امسح الرمز بكاميرا الهاتف',
  'set.mobile.address_label': 'العنوان الذي يُفتح على الهاتف',
  'set.mobile.pin_required': 'يلزم رمز PIN للوصول إلى البيانات.',
  'set.mobile.offline': 'الخادم متوقف. فعّله لعرض رمز QR وعنوان العرض.',
};
