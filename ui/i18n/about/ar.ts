import type { AboutKey } from './fr';

// Arabic texts of the About screen's update card. The product's Latin name
// sits between left-to-right isolates (U+2066 … U+2069) so that it keeps its
// place inside the right-to-left sentence.
export const aboutAr: Record<AboutKey, string> = {
  'set.update.title': 'تحديثات التطبيق',
  'set.update.desc_a':
    'تحقّق مما إذا كان إصدار جديد من \u2066Tavrune Manager\u2069 متاحًا. تُنزَّل التحديثات وتُثبَّت تلقائيًا دون فقدان بياناتك. الإصدار الحالي:',
  'set.update.desc_b': '.',
  'set.update.downloading': 'جارٍ تنزيل التحديث…',
  'set.update.checking': 'جارٍ التحقق…',
  'set.update.check': 'التحقق من التحديثات',
  'set.update.install_version': 'تثبيت الإصدار {version}',
  'set.update.uptodate': 'أنت تستخدم أحدث إصدار.',
  'set.update.available': 'الإصدار {version} متاح',
  'set.update.check_failed': 'فشل التحقق. تحقّق من اتصالك بالإنترنت ثم أعد المحاولة.',
  'set.update.desktop_only': 'التحديثات التلقائية متاحة فقط في تطبيق سطح المكتب.',
  'set.update.toast_uptodate': 'أنت تستخدم أحدث إصدار بالفعل ({version}).',
  'set.update.toast_available': 'يتوفر إصدار جديد ({version}).',
  'set.update.toast_desktop': 'التحديثات متاحة في تطبيق سطح المكتب.',
  'set.update.toast_check_fail': 'تعذّر التحقق من التحديثات.',
  'set.update.install_title': 'تثبيت التحديث',
  'set.update.install_msg':
    'سيقوم التطبيق بتنزيل الإصدار الجديد ثم إعادة التشغيل لتثبيته.\n\nبياناتك محفوظة. هل تريد المتابعة؟',
  'set.update.install_now': 'تثبيت الآن',
  'set.update.later': 'لاحقًا',
  'set.update.installed': 'تم تثبيت التحديث. جارٍ إعادة التشغيل…',
  'set.update.install_fail': 'فشل تثبيت التحديث.',
};
