// French texts of the suppliers screen (sup.*); `sup.search_label` also
// labels the product form's supplier choice. The two delete endings start
// with a blank: they follow `sup.delete_msg`.
export const suppliersFr = {
  'sup.title': 'Fournisseurs',
  'sup.subtitle': 'Gérez vos fournisseurs',
  'sup.add': 'Ajouter un fournisseur',
  'sup.edit': 'Modifier le fournisseur',
  'sup.new': 'Nouveau fournisseur',
  'sup.name': 'Nom',
  'sup.contact': 'Contact',
  'sup.email': 'Email',
  'sup.phone': 'Téléphone',
  'sup.submit_add': 'Ajouter',
  'sup.search_label': 'Rechercher un fournisseur',
  'sup.none': 'Aucun fournisseur enregistré.',
  'sup.none_match': 'Aucun fournisseur ne correspond à votre recherche.',
  'sup.products_count': '{n, plural, one {# produit référencé} other {# produits référencés}}',
  'sup.contact_label': 'Contact :',
  'sup.save_ok_add': 'Fournisseur ajouté avec succès.',
  'sup.save_ok_edit': 'Fournisseur mis à jour avec succès.',
  'sup.save_err': "Erreur lors de l'enregistrement.",
  'sup.delete_err': 'Erreur lors de la suppression du fournisseur.',
  'sup.delete_title': 'Supprimer le fournisseur',
  'sup.delete_msg': 'Voulez-vous vraiment supprimer le fournisseur "{name}" ?',
  'sup.delete_msg_products':
    ' Il référence {n, plural, one {# produit} other {# produits}}. Cette action est irréversible.',
  'sup.delete_msg_plain': ' Cette action est irréversible.',
  'sup.cheque_protected': 'Ce fournisseur est requis pour les chèques et ne peut pas être supprimé.',
} as const satisfies Record<string, string>;

export type SuppliersKey = keyof typeof suppliersFr;
