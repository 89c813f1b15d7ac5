import type { SuppliersKey } from './fr';

export const suppliersAr: Record<SuppliersKey, string> = {
  'sup.title': 'الموردون',
  'sup.subtitle': 'أدِر مورّديك',
  'sup.add': 'إضافة مورّد',
  'sup.edit': 'تعديل المورّد',
  'sup.new': 'مورّد جديد',
  'sup.name': 'الاسم',
  'sup.contact': 'الشخص المسؤول',
  'sup.email': 'البريد الإلكتروني',
  'sup.phone': 'الهاتف',
  'sup.submit_add': 'إضافة',
  'sup.search_label': 'البحث عن مورّد',
  'sup.none': 'لا يوجد أي مورّد مسجَّل.',
  'sup.none_match': 'لا يوجد مورّد يطابق بحثك.',
  'sup.products_count': 'المنتجات المرتبطة: {n}',
  'sup.contact_label': 'المسؤول:',
  'sup.save_ok_add': 'تمت إضافة المورّد بنجاح.',
  'sup.save_ok_edit': 'تم تحديث المورّد بنجاح.',
  'sup.save_err': 'حدث خطأ أثناء الحفظ.',
  'sup.delete_err': 'حدث خطأ أثناء حذف المورّد.',
  'sup.delete_title': 'حذف المورّد',
  'sup.delete_msg': 'هل تريد حقًا حذف المورّد "{name}"؟',
  'sup.delete_msg_products':
    ' يرتبط به {n, plural, zero {# منتج} one {منتج واحد} two {منتجان} few {# منتجات} many {# منتجًا} other {# منتج}}. هذا الإجراء لا رجعة فيه.',
  'sup.delete_msg_plain': ' هذا الإجراء لا رجعة فيه.',
  'sup.cheque_protected': 'هذا المورد مطلوب للشيكات ولا يمكن حذفه.',
};
