import type { MessageTable } from './tables';

// Arabic: the French table's keys, in the same order.
export const ar: MessageTable = {
  'boot.db_error': 'تعذّر فتح قاعدة البيانات. أغلق التطبيق ثم أعد تشغيله.',

  'common.save': 'حفظ',
  'common.cancel': 'إلغاء',
  'common.close': 'إغلاق',
  'common.delete': 'حذف',
  'common.edit': 'تعديل',
  'common.search': 'بحث',
  'common.remise_dhs': 'الخصم (درهم)',
  'common.logout': 'تسجيل الخروج',
  'common.settings': 'الإعدادات',
  'common.help': 'المساعدة',
  'common.about': 'حول التطبيق',
  'common.connecting': 'جارٍ الاتصال...',

  'nav.dashboard': 'لوحة القيادة',
  'nav.inventory': 'المخزون',
  'nav.clients': 'الزبائن',
  'nav.cheques': 'الشيكات',
  'nav.suppliers': 'الموردون',
  'nav.alerts': 'تنبيهات المخزون',
  'nav.reports': 'التقارير',
  'nav.cart_section': 'السلة',
  'nav.products': 'المنتجات',
  'nav.cart': 'السلة',
  'nav.invoice_section': 'الفوترة',
  'nav.delivery_notes': 'سندات التسليم',
  'nav.new_delivery_note': 'سند تسليم جديد',
  'nav.invoices': 'الفواتير',
  'nav.quotes': 'عروض الأسعار',
  'nav.business_info': 'معلومات الشركة',
  'nav.new_invoice': 'فاتورة جديدة',
  'nav.tagline': 'إدارة المخزون والفوترة',
  'nav.rights': '© {year} Tavrune Manager. جميع الحقوق محفوظة.',

  'lang.label': 'اللغة',
  'lang.fr': 'Français',
  'lang.ar': 'العربية',

  'sel.no_results': 'لا توجد نتائج',

  'quit.title': 'الخروج من Tavrune Manager',
  'quit.msg': 'هل تريد حقًا الخروج من التطبيق؟\n\nجميع بياناتك محفوظة مسبقًا وستبقى كما هي.',
  'quit.confirm': 'خروج',

  'login.title': 'تسجيل الدخول',
  'login.subtitle': 'سجّل الدخول للمتابعة',
};
