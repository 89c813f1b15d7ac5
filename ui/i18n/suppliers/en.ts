import type { SuppliersKey } from './fr';

export const suppliersEn: Record<SuppliersKey, string> = {
  'sup.title': 'Suppliers',
  'sup.subtitle': 'Manage your suppliers',
  'sup.add': 'Add a supplier',
  'sup.edit': 'Edit the supplier',
  'sup.new': 'New supplier',
  'sup.name': 'Name',
  'sup.contact': 'Contact',
  'sup.email': 'Email',
  'sup.phone': 'Phone',
  'sup.submit_add': 'Add',
  'sup.search_label': 'Search for a supplier',
  'sup.none': 'No supplier recorded.',
  'sup.none_match': 'No supplier matches your search.',
  'sup.products_count': '{n, plural, one {# product} other {# products}} linked',
  'sup.contact_label': 'Contact:',
  'sup.save_ok_add': 'Supplier added successfully.',
  'sup.save_ok_edit': 'Supplier updated successfully.',
  'sup.save_err': 'Error while saving.',
  'sup.delete_err': 'Error while deleting the supplier.',
  'sup.delete_title': 'Delete the supplier',
  'sup.delete_msg': 'Do you really want to delete the supplier "{name}"?',
  'sup.delete_msg_products':
    ' It is linked to {n, plural, one {# product} other {# products}}. This action is irreversible.',
  'sup.delete_msg_plain': ' This action is irreversible.',
  'sup.cheque_protected': 'This supplier is required for cheques and cannot be deleted.',
};
