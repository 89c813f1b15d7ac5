// French texts of the help centre (help.*), merged into the French table.
// help.sS.iN.* are the questions (q), keywords (k), answer parts (a, a1…) and
// list items (li1…) of item N of section S; "**" marks bold words. A text
// that stands before a link does not end with a blank: the link brings it.
export const helpFr = {
  'help.title': 'Aide',
  'help.subtitle': "Guide d'utilisation et questions fréquentes",
  'help.center': "Centre d'aide",
  'help.intro': 'Recherchez une question ou parcourez les rubriques ci-dessous.',
  'help.search_placeholder': "Rechercher dans l'aide (ex. sauvegarde, facture, stock…)",
  'help.clear_search': 'Effacer la recherche',
  'help.no_result': 'Aucun résultat.',
  'help.results': '{n, plural, one {# résultat} other {# résultats}} pour « {query} »',
  'help.no_answer': 'Aucune réponse ne correspond à votre recherche. Essayez un autre mot-clé.',

  'help.s1.title': 'Pour commencer',
  'help.s1.i1.q': "C'est quoi, Tavrune Manager ?",
  'help.s1.i1.a1':
    'Tavrune Manager est un logiciel de gestion pour les petits commerces, installé sur votre ordinateur. Il vous permet de :',
  'help.s1.i1.li1': 'gérer vos **produits**, votre **stock** et vos **fournisseurs** ;',
  'help.s1.i1.li2': 'vendre au comptoir avec un **panier**, qui crée le bon de livraison et déduit le stock ;',
  'help.s1.i1.li3': 'suivre vos **clients**, leurs versements et leurs **chèques** ;',
  'help.s1.i1.li4':
    'établir et imprimer vos **factures**, **devis** et **bons de livraison**, et suivre vos bénéfices dans les **rapports**.',
  'help.s1.i1.a2':
    "L'application parle français, arabe et anglais. Vos données restent sur votre ordinateur et vous pouvez les sauvegarder à tout moment.",
  'help.s1.i1.k': 'logiciel programme présentation découvrir fonctionnalités gestion commerce magasin boutique',
  'help.s1.i2.q': "Comment me connecter à l'application ?",
  'help.s1.i2.a1':
    "À chaque démarrage, l'application affiche une page de connexion qui demande votre **nom d'utilisateur** et votre **mot de passe**.",
  'help.s1.i2.a2':
    "Une nouvelle installation s'ouvre avec les identifiants par défaut : dès la première utilisation, remplacez-les par les vôtres dans",
  'help.s1.i2.a3': 'pour protéger vos données.',
  'help.s1.i2.k': 'connexion login mot de passe identifiant accès se connecter',
  'help.s1.i3.q': "J'ai oublié mon mot de passe, que faire ?",
  'help.s1.i3.a1':
    "Sur la page de connexion, cliquez sur **Mot de passe oublié ?**, saisissez un nouveau nom d'utilisateur et un nouveau mot de passe, puis choisissez un **fichier de sauvegarde** (.json) de cette application : un fichier exporté ou une sauvegarde automatique. Ce fichier prouve que les données vous appartiennent ; vos nouveaux identifiants sont alors enregistrés et vous vous connectez avec eux.",
  'help.s1.i3.a2':
    "Cette récupération ne fonctionne qu'en **mode local**. Si un serveur distant est configuré, elle est désactivée : adressez-vous à l'administrateur de ce serveur.",
  'help.s1.i3.k': 'oublié perdu mot de passe récupérer réinitialiser identifiants connexion bloqué accès',
  'help.s1.i4.q': 'Où sont enregistrées mes données ? Sont-elles en sécurité ?',
  'help.s1.i4.a':
    "Toutes vos données sont enregistrées sur votre ordinateur, dans un seul fichier, **ormatis.db**, rangé dans le dossier ~/.local/share/com.tavrunemanager.stock. Elles ne quittent l'ordinateur que si vous le décidez : fichier exporté, serveur distant ou consultation depuis un téléphone de votre réseau. Votre mot de passe n'est jamais conservé en clair : seule une empreinte salée (hachage) est enregistrée. Pour vous protéger d'une panne, la sauvegarde automatique écrit une copie toutes les 2 heures par défaut quand vos données ont changé ; gardez-en aussi une hors de l'ordinateur.",
  'help.s1.i4.k': 'données enregistrées fichier dossier emplacement sécurité base ormatis.db confidentialité',
  'help.s1.i5.q': "Ai-je besoin d'Internet ?",
  'help.s1.i5.a':
    "Non. L'application fonctionne entièrement **hors ligne** : produits, ventes, factures et sauvegardes restent sur votre ordinateur. Internet ne sert qu'à vérifier les mises à jour et, si vous en configurez un, à joindre le serveur distant. La consultation sur téléphone passe par votre réseau Wi-Fi local, sans Internet.",
  'help.s1.i5.k': 'internet connexion hors ligne réseau wifi en ligne',
  'help.s1.i6.q': 'À quoi correspondent les couleurs rouge et orange des quantités ?',
  'help.s1.i6.a1': 'Sur la page',
  'help.s1.i6.a2': ', la quantité de chaque produit est affichée dans une pastille de couleur :',
  'help.s1.i6.li1': '**rouge** : rupture de stock, la quantité est à 0 ;',
  'help.s1.i6.li2':
    '**orange** : stock bas, la quantité a atteint le seuil de réapprovisionnement ou est passée en dessous ;',
  'help.s1.i6.li3':
    "**vert** : la quantité est au-dessus du seuil, tout va bien. Le catalogue Produits utilise l'orange et le vert de la même façon.",
  'help.s1.i6.k': 'couleur rouge orange vert pastille quantité rupture bas stock seuil',

  'help.s2.title': 'Le tableau de bord',
  'help.s2.i1.q': 'À quoi sert le tableau de bord ?',
  'help.s2.i1.a1': 'Le',
  'help.s2.i1.a2': " est la première page affichée après la connexion. Il résume votre stock en un coup d'œil :",
  'help.s2.i1.li1': '**Produits en stock** : le nombre de produits enregistrés ;',
  'help.s2.i1.li2': '**Valeur du stock** : la somme quantité × prix de vente de tous vos produits ;',
  'help.s2.i1.li3': '**Fournisseurs** : le nombre de vos fournisseurs ;',
  'help.s2.i1.li4': '**Alertes bas stock** : le nombre de produits arrivés à leur seuil ;',
  'help.s2.i1.li5': 'les **mouvements récents** : les dernières entrées et sorties de stock ;',
  'help.s2.i1.li6':
    'les produits en **bas stock** et une **synthèse** des unités (total, produits sous le seuil, unités à réapprovisionner).',
  'help.s2.i1.a3':
    "Cliquez sur une carte pour ouvrir la page correspondante. Le tableau de bord ne modifie rien : ses chiffres sont recalculés chaque fois que vous l'ouvrez.",
  'help.s2.i1.k': 'tableau de bord accueil résumé chiffres indicateurs valeur mouvements synthèse',

  'help.s3.title': 'Mes produits et mon stock',
  'help.s3.i1.q': 'Comment ajouter un produit ?',
  'help.s3.i1.a1': 'Ouvrez la page',
  'help.s3.i1.a2': ' et cliquez sur **Ajouter un produit**, puis remplissez le formulaire :',
  'help.s3.i1.li1': '**Nom** : le nom du produit (obligatoire) ;',
  'help.s3.i1.li2': '**SKU** : une référence ou la version du produit (facultatif) ;',
  'help.s3.i1.li3': "**Quantité** : le nombre d'unités en stock ;",
  'help.s3.i1.li4': "**Seuil de réappro.** : la quantité à partir de laquelle une alerte s'affiche ;",
  'help.s3.i1.li5': '**Prix unitaire** : le prix de vente en dirhams ;',
  'help.s3.i1.li6': "**Prix d'achat** : ce que le produit vous coûte, utile pour calculer vos bénéfices ;",
  'help.s3.i1.li7': '**Fournisseur** : choisissez-le dans la liste (obligatoire).',
  'help.s3.i1.a3':
    'Cliquez sur **Ajouter** pour enregistrer. Les boutons de la ligne du produit permettent ensuite de le modifier ou de le supprimer. Le bouton **+ Ajouter un produit** du tableau de bord ouvre le même formulaire.',
  'help.s3.i1.k': 'ajouter créer nouveau produit article référence sku prix fiche',
  'help.s3.i2.q': 'Comment faire entrer ou sortir du stock (réapprovisionner) ?',
  'help.s3.i2.a1': 'Sur la page',
  'help.s3.i2.a2':
    ', chaque produit a deux boutons : **Réapprovisionner** (vert) pour ajouter des unités et **Sortie de stock** (orange) pour en retirer. Saisissez la quantité puis cliquez sur **Valider**.',
  'help.s3.i2.a3':
    "Chaque entrée ou sortie est enregistrée comme un mouvement de stock, visible sur le tableau de bord et dans les rapports, et le stock ne descend jamais sous 0. Passez par ces boutons plutôt que par la fiche du produit : changer la quantité dans la fiche n'enregistre aucun mouvement. Les ventes et les bons de livraison livrés retirent le stock automatiquement.",
  'help.s3.i2.k': 'entrée sortie réapprovisionner réappro ajouter retirer quantité mouvement stock',
  'help.s3.i3.q': "Qu'est-ce que le « seuil de réapprovisionnement » ?",
  'help.s3.i3.a':
    "C'est la limite que vous choisissez. Tant qu'il reste plus de produits que ce seuil, tout va bien. Dès que la quantité descend jusqu'à ce seuil (ou en dessous), l'application affiche une alerte pour vous prévenir qu'il est temps de commander à nouveau. Exemple : si votre seuil est 5, vous serez alerté lorsqu'il ne restera que 5 produits ou moins.",
  'help.s3.i3.k': 'seuil réapprovisionnement minimum alerte limite commander',
  'help.s3.i4.q': 'À quoi sert la page Alertes stock ?',
  'help.s3.i4.a1': 'La page',
  'help.s3.i4.a2':
    " liste tous les produits arrivés à leur seuil de réapprovisionnement, les plus petites quantités en premier : ceux en rupture sont bordés de rouge, les autres d'orange. Pour chacun, vous voyez le stock actuel, le seuil, la quantité qui manque et le dernier mouvement ; le bouton **Réapprovisionner** ouvre directement l'entrée de stock du produit.",
  'help.s3.i4.k': 'alertes bas stock rupture manque urgence seuil',
  'help.s3.i5.q': 'À quoi sert la page Produits (catalogue) ?',
  'help.s3.i5.a1': 'La page',
  'help.s3.i5.a2':
    ' est votre catalogue de vente : elle montre les produits qui ont du stock, avec leur prix et la quantité disponible. Cliquez sur **Ajouter au panier** pour chaque article vendu, puis ouvrez le',
  'help.s3.i5.a3': ' pour terminer la vente. La recherche trouve un produit par son nom ou son SKU.',
  'help.s3.i5.k': 'catalogue produits vente vendre ajouter au panier article',

  'help.s4.title': 'Vendre : panier et commande',
  'help.s4.i1.q': 'Comment vendre des produits au comptoir ?',
  'help.s4.i1.a1': 'Une vente au comptoir se fait en quelques étapes :',
  'help.s4.i1.li1': 'Ouvrez la page',
  'help.s4.i1.li2': ' et cherchez les produits vendus.',
  'help.s4.i1.li3': 'Cliquez sur **Ajouter au panier** (un clic par unité), puis ouvrez le',
  'help.s4.i1.li4': ' pour vérifier les quantités.',
  'help.s4.i1.li5':
    'Cliquez sur **Passer la commande** et choisissez le client ; le numéro et la date du bon sont proposés.',
  'help.s4.i1.li6': 'Cliquez sur **Créer le bon de livraison** : la vente est enregistrée.',
  'help.s4.i1.a2':
    "Le stock est déduit automatiquement et un bon de livraison au statut **Livré** est créé : vous pouvez l'imprimer ou en faire une facture plus tard. Si un produit n'a pas assez de stock, la vente est refusée et les produits en manque sont listés.",
  'help.s4.i1.k': 'vendre vente comptoir caisse encaisser client commande panier',
  'help.s4.i2.q': 'À quoi sert le Panier ?',
  'help.s4.i2.a1': 'Le',
  'help.s4.i2.a2':
    " rassemble les produits choisis dans le catalogue. Vous pouvez y changer les quantités avec les boutons − et +, retirer une ligne ou vider tout le panier, puis cliquer sur **Passer la commande**. Le nombre d'unités s'affiche à côté de l'entrée Panier du menu. Le panier n'est pas enregistré : il est vidé quand vous fermez l'application.",
  'help.s4.i2.k': 'panier quantité vider retirer total commande',
  'help.s4.i3.q': 'Que se passe-t-il quand je passe une commande ?',
  'help.s4.i3.a1': 'Quand vous cliquez sur **Créer le bon de livraison** :',
  'help.s4.i3.li1':
    "l'application vérifie que chaque produit a assez de stock ; sinon rien n'est enregistré et les produits en manque sont listés ;",
  'help.s4.i3.li2':
    'un **bon de livraison** au statut **Livré** est créé pour le client choisi, avec le numéro suivant (BL-année-numéro) ;',
  'help.s4.i3.li3': 'la quantité de chaque produit est déduite du stock et un mouvement de stock est enregistré.',
  'help.s4.i3.a2':
    "Le panier est ensuite vidé et un lien ouvre le bon pour l'imprimer. Pour facturer cette vente, créez la facture depuis le bon : le stock ne sera pas déduit une seconde fois.",
  'help.s4.i3.k': 'commande valider vente bon de livraison stock déduit numéro',

  'help.s5.title': 'Mes clients',
  'help.s5.i1.q': 'Comment gérer mes clients ?',
  'help.s5.i1.a1': 'Sur la page',
  'help.s5.i1.a2':
    ", cliquez sur **Ajouter un client** et renseignez son nom, son téléphone, son email, son adresse, son ICE et son IF, le total qu'il doit, ce qu'il a déjà payé et son mode de paiement. Les boutons de chaque ligne servent à le modifier (ou le régler) et à le supprimer ; attention, supprimer un client supprime aussi ses versements, ses chèques, ses factures, ses devis et ses bons de livraison. Cliquez sur son nom pour voir l'historique de ses factures.",
  'help.s5.i1.k': 'client ajouter modifier supprimer fiche coordonnées téléphone adresse',
  'help.s5.i2.q': "Comment savoir qui me doit de l'argent ?",
  'help.s5.i2.a1': 'La page',
  'help.s5.i2.a2':
    " affiche en haut le total à payer, le déjà payé, les chèques en attente et le **restant dû**. Dans la liste, le montant que chaque client doit encore apparaît en orange, et le filtre **Restant** ne garde que les clients qui vous doivent de l'argent ; un client soldé porte une pastille verte.",
  'help.s5.i2.k': 'dette doit crédit impayé restant dû solde argent',
  'help.s5.i3.q': "À quoi servent l'historique et les versements d'un client ?",
  'help.s5.i3.a1':
    "L'**historique** d'un client (cliquez sur son nom) montre ses factures avec leurs produits et leur total, filtrables par statut. Vous pouvez y ajouter une note à chaque facture et créer une nouvelle facture pour ce client.",
  'help.s5.i3.a2':
    "Les **versements** (lien « Historique des versements ») enregistrent ses paiements : montant, date et mode de paiement. Chaque versement s'ajoute à ce qu'il a déjà payé et diminue son restant dû ; les versements faits sur ses chèques y figurent aussi, mais se gèrent depuis la page Chèques.",
  'help.s5.i3.k': 'historique versement paiement acompte règlement note achats',
  'help.s5.i4.q': "Que sont l'ICE et l'IF ?",
  'help.s5.i4.a':
    "L'**ICE** (Identifiant Commun de l'Entreprise, 15 chiffres) et l'**IF** (Identifiant Fiscal) sont les identifiants officiels d'une entreprise au Maroc. Renseignez ceux de vos clients professionnels dans leur fiche : ils sont imprimés sur les factures, devis et bons de livraison que vous leur faites. Les vôtres se saisissent dans Infos entreprise.",
  'help.s5.i4.k': 'ice if identifiant fiscal entreprise numéro maroc',
  'help.s5.i5.q': "Comment est calculé le montant qu'un client doit ?",
  'help.s5.i5.a1':
    "Le **restant dû** d'un client est le total à payer moins le déjà payé (jamais moins de 0), plus la partie pas encore versée de ses chèques **en attente**.",
  'help.s5.i5.a2':
    "Le total à payer se saisit dans la fiche du client. Le déjà payé augmente avec chaque versement direct et chaque versement sur l'un de ses chèques ; vous pouvez aussi le corriger à la main avec le bouton **Modifier / régler**. Les chèques encaissés ou rejetés ne comptent plus dans le restant dû.",
  'help.s5.i5.k': 'calcul montant restant dû total payé chèque en attente solde',

  'help.s6.title': 'Mes fournisseurs',
  'help.s6.i1.q': 'Comment gérer mes fournisseurs ?',
  'help.s6.i1.a1': 'La page',
  'help.s6.i1.a2':
    ' présente vos fournisseurs avec leur contact, leur email, leur téléphone et le nombre de produits qui leur sont liés. Cliquez sur **Ajouter un fournisseur** pour en créer un ; les boutons de chaque carte permettent de le modifier ou de le supprimer.',
  'help.s6.i1.a3':
    "Chaque produit est rattaché à un fournisseur. Attention : supprimer un fournisseur supprime aussi ses produits et les chèques qui lui sont destinés. Le fournisseur « Inconnue » est créé automatiquement pour les produits sans fournisseur précis ; « La Banque », « Garantie ! » et « Retourné au client » ne servent que de destinataires de chèques et n'apparaissent pas dans cette liste.",
  'help.s6.i1.k': 'fournisseur grossiste contact ajouter supprimer achats',

  'help.s7.title': 'Mes chèques',
  'help.s7.i1.q': 'À quoi sert la page Chèques ?',
  'help.s7.i1.a1': 'La page',
  'help.s7.i1.a2':
    " suit les chèques que vos clients vous remettent : client, destinataire (un fournisseur, la banque…), numéro, montant, date, encaissement, délai de paiement et statut (**en attente**, **encaissé** ou **rejeté**). En haut, les totaux par statut ; un cadre rouge signale les chèques dont le délai est atteint. Cliquez sur le numéro d'un chèque pour voir ses détails et ses versements. Le bouton **Ajouter un client** crée un client sans quitter la page.",
  'help.s7.i1.k': 'chèque encaissé rejeté en attente destinataire banque statut',
  'help.s7.i2.q': "À quoi sert le « délai de paiement » d'un chèque ?",
  'help.s7.i2.a':
    "C'est le nombre de jours, après la date du chèque, au bout duquel il doit être payé. Exemple : un chèque daté du 1er mars avec un délai de 30 jours arrive à échéance le 31 mars. À partir de ce jour, tant qu'il est **en attente**, il est marqué en rouge et une notification vous prévient (l'application vérifie à la connexion puis toutes les 5 minutes). Un délai de 0 signifie : pas d'échéance.",
  'help.s7.i2.k': 'délai échéance jours date notification rappel retard',
  'help.s7.i3.q': 'À quoi servent les versements sur un chèque ?',
  'help.s7.i3.a1':
    'Un client peut régler un chèque en plusieurs fois. Ouvrez le chèque (cliquez sur son numéro) et ajoutez chaque **versement** avec son montant, sa date, son mode de paiement et une note si besoin ; un versement ne peut pas dépasser le reste à verser.',
  'help.s7.i3.a2':
    "Chaque versement s'ajoute au déjà payé du client. Quand les versements couvrent tout le montant, le chèque passe automatiquement à **encaissé** ; si vous supprimez ensuite un versement, il repasse **en attente**.",
  'help.s7.i3.k': 'versement partiel paiement reste à verser encaissé plusieurs fois',
  'help.s7.i4.q': 'Dans quel ordre apparaissent les versements ?',
  'help.s7.i4.a1': 'Les versements sont affichés du plus récent au plus ancien, selon leur **date**.',
  'help.s7.i4.a2':
    "Pour deux versements de la même date, celui qui a été saisi en dernier apparaît en premier. Dans l'historique d'un client, ses versements directs et ceux faits sur ses chèques sont mêlés dans le même ordre.",
  'help.s7.i4.k': 'ordre tri date récent ancien liste versements',

  'help.s8.title': 'Mes factures, devis et bons de livraison',
  'help.s8.i1.q': 'Quelle est la différence entre une facture, un devis et un bon de livraison ?',
  'help.s8.i1.a':
    "La **facture** demande le paiement d'une vente : elle a une date d'échéance et un statut de paiement (brouillon, en attente, payée, en retard) et ne touche jamais au stock. Le **devis** est une offre de prix valable jusqu'à une date ; il ne touche pas non plus au stock. Le **bon de livraison** accompagne la marchandise remise au client : c'est lui qui fait sortir le stock quand il est **livré**, et vous pouvez ensuite en faire une facture.",
  'help.s8.i1.k': 'différence facture devis bon de livraison document',
  'help.s8.i2.q': 'Comment créer une facture détaillée ?',
  'help.s8.i2.a1': 'Cliquez sur',
  'help.s8.i2.a2':
    ", choisissez le client, vérifiez le numéro proposé, le statut et les dates (l'échéance est à 15 jours par défaut), puis ajoutez une ligne par produit avec sa quantité et son prix.",
  'help.s8.i2.a3':
    'Indiquez si besoin le taux de **TVA** et une **remise** en dirhams : le sous-total HT, la TVA et le **TOTAL TTC** se calculent seuls. Cliquez sur **Enregistrer la facture**. Les informations de votre entreprise et du client sont copiées dans la facture ; ensuite, seul son statut peut changer. Une facture ne modifie jamais le stock.',
  'help.s8.i2.k': 'créer nouvelle facture ligne tva remise ttc ht numéro',
  'help.s8.i3.q': 'Comment gérer la liste de mes factures ?',
  'help.s8.i3.a1': 'La page',
  'help.s8.i3.a2':
    ' liste toutes vos factures, les plus récentes en premier. Cherchez par numéro, client ou email, ou filtrez par statut ; un cadre rouge en haut signale les factures échues qui ne sont pas payées.',
  'help.s8.i3.a3':
    "Cliquez sur une facture pour l'afficher, changer son statut (par exemple **Payée**) et l'imprimer. Supprimer une facture ne touche pas au stock ; si elle avait été faite depuis un bon de livraison, ce bon redevient **Livré**.",
  'help.s8.i3.k': 'liste factures statut payée retard échéance imprimer supprimer',
  'help.s8.i4.q': 'Comment créer et gérer un devis ?',
  'help.s8.i4.a1': 'Ouvrez la page',
  'help.s8.i4.a2':
    " et cliquez sur **Nouveau devis** : choisissez le client, ajoutez les produits, la TVA, la remise et la date de validité (30 jours par défaut), puis enregistrez. Ouvrez ensuite le devis pour l'imprimer et changer son statut (brouillon, en attente, accepté, refusé) ; les devis en attente dont la validité est dépassée sont signalés en haut de la liste. Un devis ne modifie jamais le stock.",
  'help.s8.i4.k': 'devis offre proposition prix validité accepté refusé',
  'help.s8.i5.q': 'Comment créer un bon de livraison ?',
  'help.s8.i5.a1': 'Cliquez sur',
  'help.s8.i5.a2':
    ', choisissez le client et ajoutez les produits avec leurs quantités (sans dépasser le stock disponible), puis la TVA et la remise si besoin, et enregistrez.',
  'help.s8.i5.a3':
    "Avec le statut **Livré** (par défaut), le stock est déduit dès l'enregistrement ; avec **Brouillon**, rien ne bouge tant que vous ne passez pas le bon à **Livré** depuis sa page. Les ventes faites avec le panier créent aussi un bon de livraison.",
  'help.s8.i5.k': 'bon de livraison bl créer nouveau livré brouillon livraison',
  'help.s8.i6.q': 'Le stock est-il déduit à la livraison ou à la facturation ?',
  'help.s8.i6.a':
    'À la **livraison**. Un bon de livraison en brouillon ne change pas le stock ; dès que son statut passe à **livré**, les quantités sont déduites et un mouvement de stock est enregistré. Si vous revenez au brouillon ou supprimez le bon en choisissant de restaurer, les produits sont remis en stock. La facture créée depuis le bon **ne déduit pas une seconde fois** le stock.',
  'help.s8.i6.k': 'stock déduit livraison facturation double déduction restaurer',
  'help.s8.i7.q': 'Comment transformer un bon de livraison en facture ?',
  'help.s8.i7.a1': 'Sur la page',
  'help.s8.i7.a2':
    ", cliquez sur l'icône verte **Créer la facture** d'un bon livré, ou sur le bouton du même nom dans la page du bon. La facture s'ouvre avec le client, les produits, la remise et la TVA du bon ; vérifiez le numéro, le statut et les dates, puis enregistrez.",
  'help.s8.i7.a3':
    "Le bon passe alors au statut **Facturé** et le stock n'est pas déduit une seconde fois. Si vous supprimez cette facture, le bon redevient **Livré**.",
  'help.s8.i7.k': 'transformer convertir bon de livraison facture facturé',

  'help.s9.title': 'Les informations de mon entreprise',
  'help.s9.i1.q': 'Où et pourquoi renseigner les informations de mon entreprise ?',
  'help.s9.i1.a1': 'Ouvrez la page',
  'help.s9.i1.a2':
    ' et renseignez le nom de votre entreprise, votre logo, votre forme juridique, vos identifiants (ICE, IF, CNSS, RC, patente), votre capital, votre adresse, vos contacts, votre RIB et vos conditions de paiement, puis cliquez sur **Enregistrer les informations**.',
  'help.s9.i1.a3':
    'Ces informations sont imprimées sur vos factures, devis et bons de livraison. Elles sont copiées dans chaque document au moment où il est enregistré : une modification ultérieure ne change pas les documents déjà créés. Le taux de TVA, lui, se choisit dans chaque document.',
  'help.s9.i1.k': 'entreprise société logo ice if rc patente cnss rib en-tête coordonnées',

  'help.s10.title': 'Mes rapports',
  'help.s10.i1.q': 'À quoi sert la page Rapports ?',
  'help.s10.i1.a1': 'La page',
  'help.s10.i1.a2':
    ' résume votre activité : valeur du stock, unités entrées et sorties, produits en bas stock, bénéfices, valeur du stock par fournisseur, mouvements de stock par mois et détail par produit. Tout est recalculé à partir de vos données à chaque ouverture ; la page ne modifie rien.',
  'help.s10.i1.k': 'rapports statistiques analyse activité stock mouvements fournisseur',
  'help.s10.i2.q': 'Où puis-je voir mes bénéfices (achat / vente) ?',
  'help.s10.i2.a1': 'Sur la page',
  'help.s10.i2.a2':
    ", la carte **Bénéfices (achat / vente)** calcule la marge de vos ventes (prix de vente moins prix d'achat) pour aujourd'hui, ce mois, cette année et au total, comparée à la période précédente, avec un graphique des 6 derniers mois, un détail par mois et vos 5 produits les plus rentables.",
  'help.s10.i2.a3':
    "Comptent les bons de livraison livrés ou facturés et les factures faites sans bon ; les bons en brouillon et les devis ne comptent pas. Pour des chiffres justes, renseignez le **prix d'achat** de vos produits : une ligne sans prix d'achat compte tout son prix de vente comme marge et est marquée « estimée ».",
  'help.s10.i2.k': 'bénéfice marge gain profit achat vente rentabilité chiffre',

  'help.s11.title': 'Sauvegarder et protéger mes données',
  'help.s11.i1.q': 'Comment sauvegarder mes données ?',
  'help.s11.i1.a1': 'Ouvrez',
  'help.s11.i1.a2': ', carte **Sauvegarde des données** :',
  'help.s11.i1.li1':
    'la **sauvegarde automatique** tourne tant que vous êtes connecté : toutes les 2 heures par défaut, et seulement si des données ont changé, elle écrit un fichier dans le dossier « Documents/Tavrune Manager Backup » ;',
  'help.s11.i1.li2':
    'vous pouvez changer sa fréquence (de 1 à 24 heures, ou un intervalle personnalisé) ou la désactiver ;',
  'help.s11.i1.li3': '**Choisir un dossier** la fait écrire ailleurs, par exemple sur une clé USB ;',
  'help.s11.i1.li4': '**Sauvegarder maintenant** écrit tout de suite un fichier de sauvegarde ;',
  'help.s11.i1.li5':
    "**Exporter** enregistre toutes vos données dans un fichier .json à l'endroit de votre choix, et **Importer** les reprend depuis un tel fichier.",
  'help.s11.i1.k': 'sauvegarde automatique backup copie exporter importer dossier fréquence',
  'help.s11.i2.q': 'Comment restaurer mes données sur un autre ordinateur ?',
  'help.s11.i2.a1': "Sur l'ancien ordinateur, ouvrez",
  'help.s11.i2.a2':
    ' et cliquez sur **Exporter**, ou reprenez un fichier du dossier « Documents/Tavrune Manager Backup ». Copiez ce fichier .json sur le nouvel ordinateur, ouvrez-y Tavrune Manager, connectez-vous, puis cliquez sur **Importer** dans Paramètres et choisissez le fichier.',
  'help.s11.i2.a3':
    "L'import **fusionne** le fichier avec les données déjà présentes : il ajoute les enregistrements nouveaux et ne modifie ni ne supprime rien de ce qui existe. Sur un ordinateur où l'application n'a pas encore servi, vous retrouvez donc toutes vos données, identifiants de connexion compris.",
  'help.s11.i2.k': 'restaurer récupérer importer nouvel ordinateur transfert migration fusion',
  'help.s11.i3.q': 'Que se passe-t-il si mon ordinateur est perdu, volé ou tombe en panne ?',
  'help.s11.i3.a':
    "Vos données ne sont que sur cet ordinateur : sans copie ailleurs, elles seraient perdues. Gardez donc une sauvegarde hors de l'ordinateur : une **clé USB** choisie comme dossier de sauvegarde automatique, un fichier exporté rangé en lieu sûr, ou le **serveur distant** si vous en avez un. Sur un autre ordinateur, importez le dernier fichier de sauvegarde (Paramètres, **Importer**) pour tout retrouver. Le fichier de données n'est pas chiffré : protégez aussi l'accès à votre ordinateur.",
  'help.s11.i3.k': 'perdu volé panne vol casse disque protection récupération',
  'help.s11.i4.q': 'Puis-je copier ma sauvegarde sur une clé USB ou un disque externe ?',
  'help.s11.i4.a':
    'Oui. Une sauvegarde est un simple fichier **.json** : copiez-le depuis le dossier « Documents/Tavrune Manager Backup », ou exportez-le directement sur la clé ou le disque avec le bouton **Exporter** de Paramètres. Vous pouvez aussi faire de la clé le dossier de la sauvegarde automatique (voir les questions suivantes).',
  'help.s11.i4.k': 'copier clé usb disque externe fichier json copie',
  'help.s11.i5.q': "Comment sauvegarder mes données sur une clé USB pour me protéger en cas de panne de l'ordinateur ?",
  'help.s11.i5.a1':
    "Faites écrire la sauvegarde automatique sur une clé USB : si l'ordinateur tombe en panne, vos données sont sur la clé.",
  'help.s11.i5.li1': 'Branchez la clé USB.',
  'help.s11.i5.li2': 'Dans Paramètres, carte **Sauvegarde sur clé USB**, cliquez sur **Détecter les clés USB**.',
  'help.s11.i5.li3':
    'Cliquez sur **Utiliser pour la sauvegarde** à côté de votre clé : un dossier « Tavrune Manager Backup » y est créé.',
  'help.s11.i5.li4':
    'Laissez la clé branchée : les sauvegardes automatiques y sont écrites selon la fréquence choisie.',
  'help.s11.i5.a2':
    'Si la clé est retirée, la sauvegarde suivante est écrite dans le dossier par défaut « Documents/Tavrune Manager Backup » et un message vous prévient. Sur un autre ordinateur, importez le dernier fichier de la clé (Paramètres, **Importer**).',
  'help.s11.i5.k': 'clé usb sauvegarde panne protection dossier détecter',
  'help.s11.i6.q': 'Comment configurer automatiquement une clé USB comme dossier de sauvegarde ?',
  'help.s11.i6.a1': "L'application peut le faire pour vous dès que vous branchez une clé :",
  'help.s11.i6.li1': "Connectez-vous à l'application, puis branchez la clé USB.",
  'help.s11.i6.li2':
    "L'application détecte la clé et vous propose de l'utiliser comme dossier de sauvegarde automatique.",
  'help.s11.i6.li3':
    'Cliquez sur **Oui, utiliser cette clé** : un dossier « Tavrune Manager Backup » est créé sur la clé et devient le dossier de sauvegarde.',
  'help.s11.i6.li4':
    'La clé est mémorisée : chaque fois que vous la rebranchez, elle redevient le dossier de sauvegarde, sans nouvelle question.',
  'help.s11.i6.a2':
    'Si vous répondez **Non merci**, la clé ne vous est plus proposée avant la prochaine connexion. Une clé en lecture seule est signalée et ne peut pas servir. Choisir ou réinitialiser le dossier à la main dans Paramètres fait oublier les clés mémorisées.',
  'help.s11.i6.k': 'clé usb automatique détection brancher mémorisée dossier sauvegarde',

  'help.s12.title': 'Consulter mes données sur un téléphone',
  'help.s12.i1.q': 'Comment voir mes données depuis un téléphone ou une tablette ?',
  'help.s12.i1.a1': 'Ouvrez',
  'help.s12.i1.a2':
    ", carte **Consultation mobile** : choisissez si besoin le port (8787 par défaut) et un code PIN, puis cliquez sur **Démarrer**. Une adresse et un QR code s'affichent.",
  'help.s12.i1.a3':
    "Sur le téléphone ou la tablette, connecté au **même réseau Wi-Fi** que l'ordinateur, scannez le QR code avec l'appareil photo ou tapez l'adresse dans le navigateur, sans rien installer. Vous y consultez vos chiffres, produits, clients, chèques et documents en **lecture seule** : rien ne peut y être modifié. L'ordinateur doit rester allumé avec l'application ouverte.",
  'help.s12.i1.k': 'téléphone mobile tablette smartphone consultation qr code wifi navigateur',
  'help.s12.i2.q': 'Le serveur de consultation est-il sécurisé ?',
  'help.s12.i2.a':
    'Il est en **lecture seule** : personne ne peut modifier vos données depuis un téléphone. Mais les échanges ne sont pas chiffrés et le code PIN circule en clair sur le réseau local. Définissez donc toujours un **PIN** (sans PIN, toute personne connectée au même réseau peut lire vos données), utilisez la consultation uniquement sur un réseau de confiance, jamais sur un Wi-Fi public ou partagé, et arrêtez le serveur quand vous ne vous en servez pas.',
  'help.s12.i2.k': 'sécurité sécurisé pin code réseau chiffrement confiance wifi',

  'help.s13.title': 'Le serveur distant (protection en ligne)',
  'help.s13.i1.q': 'À quoi sert le serveur distant (backend) ?',
  'help.s13.i1.a1':
    "Le serveur distant est un service en ligne **facultatif**, fourni par vous-même ou par un prestataire. Quand son adresse est configurée, la connexion à l'application est vérifiée par ce serveur et, dans les 24 heures qui suivent chaque connexion, chaque sauvegarde (automatique ou **Sauvegarder maintenant**) lui envoie aussi une copie de toutes vos données : vous gardez ainsi une copie hors de l'ordinateur.",
  'help.s13.i1.a2': "Pour l'utiliser, saisissez son adresse dans",
  'help.s13.i1.a3':
    '(carte **Identifiants de connexion**, champ **URL du backend**) puis enregistrez ; laissez le champ vide pour rester en mode local, sans aucun échange avec un serveur. En mode distant, la récupération du mot de passe par fichier de sauvegarde est désactivée.',
  'help.s13.i1.k': 'serveur distant backend en ligne cloud synchronisation url copie',
  'help.s13.i2.q': "Ai-je besoin d'un mot de passe de base de données dans l'application ?",
  'help.s13.i2.a':
    "Non. Vos données sont dans un fichier local que l'application ouvre elle-même : aucun mot de passe de base de données n'est demandé. Pour un serveur distant, seule son adresse se saisit dans Paramètres ; vous vous connectez ensuite avec le nom d'utilisateur et le mot de passe de votre compte sur ce serveur.",
  'help.s13.i2.k': 'mot de passe base de données connexion serveur configuration',

  'help.s14.title': 'Paramètres et personnalisation',
  'help.s14.i1.q': 'À quoi sert la page Paramètres ?',
  'help.s14.i1.a1': 'La page',
  'help.s14.i1.a2': ", ouverte par le lien en haut de la fenêtre, regroupe les réglages de l'application :",
  'help.s14.i1.li1':
    "**Identifiants de connexion** : votre nom d'utilisateur, votre mot de passe et l'adresse du serveur distant ;",
  'help.s14.i1.li2':
    '**Sauvegarde des données** : sauvegarde automatique, fréquence, dossier, sauvegarde immédiate, export et import ;',
  'help.s14.i1.li3': "**Sauvegarde sur clé USB** : détection des clés et choix d'une clé comme dossier de sauvegarde ;",
  'help.s14.i1.li4': '**Consultation mobile** : le serveur qui affiche vos données sur un téléphone.',
  'help.s14.i1.k': 'paramètres réglages configuration options langue préférences',
  'help.s14.i2.q': "Comment changer mon mot de passe ou mon nom d'utilisateur ?",
  'help.s14.i2.a1': 'Ouvrez',
  'help.s14.i2.a2':
    ", carte **Identifiants de connexion** : saisissez le nouveau nom d'utilisateur ou le nouveau mot de passe, puis cliquez sur **Enregistrer**. Laissez le mot de passe vide pour garder l'actuel. Les nouveaux identifiants servent dès la prochaine connexion ; le mot de passe est enregistré sous forme d'empreinte salée, jamais en clair.",
  'help.s14.i2.k': 'changer modifier mot de passe nom utilisateur identifiants sécurité',

  'help.s15.title': 'Questions fréquentes',
  'help.s15.i1.q': "J'ai fait une erreur en saisissant des données, que faire ?",
  'help.s15.i1.a':
    "Les produits, clients, fournisseurs et chèques se corrigent avec leur bouton **Modifier**, et une quantité en stock avec **Réapprovisionner** ou **Sortie de stock**. Un versement erroné se supprime puis se saisit à nouveau. Une facture, un devis ou un bon de livraison ne se modifie plus après l'enregistrement, seul son statut change : supprimez-le et créez-le à nouveau (pour un bon livré, choisissez **Supprimer et restaurer** afin de remettre les produits en stock). Chaque suppression demande une confirmation.",
  'help.s15.i1.k': 'erreur corriger modifier annuler supprimer faute saisie',
  'help.s15.i2.q': "Puis-je utiliser l'application sur plusieurs ordinateurs ?",
  'help.s15.i2.a':
    "L'application est faite pour un seul ordinateur : chaque ordinateur a son propre fichier de données, et rien ne se synchronise entre eux. Pour changer d'ordinateur, exportez vos données sur l'ancien et importez-les sur le nouveau (Paramètres). Un téléphone ou une tablette peut consulter vos données en lecture seule grâce à la consultation mobile.",
  'help.s15.i2.k': 'plusieurs ordinateurs postes partage réseau synchroniser multi',
  'help.s15.i3.q': 'Mes données restent-elles exactes si je fais une vente ?',
  'help.s15.i3.a':
    "Oui. À chaque vente, l'application vérifie d'abord que le stock suffit, puis enregistre le bon de livraison, déduit les quantités vendues et note un mouvement de stock pour chaque produit, le tout en une seule fois : en cas d'erreur, rien n'est enregistré à moitié. Le stock ne descend jamais sous 0, et la facture faite ensuite depuis le bon ne le déduit pas une seconde fois. Le tableau de bord, les alertes et les rapports suivent donc vos ventes.",
  'help.s15.i3.k': 'exact fiable juste vente stock cohérence erreur',
  'help.s15.i4.q': "Que faire si un produit n'apparaît pas dans le catalogue de vente ?",
  'help.s15.i4.a1': 'Le catalogue',
  'help.s15.i4.a2': " n'affiche que les produits dont la quantité est supérieure à 0. Ouvrez la page",
  'help.s15.i4.a3':
    " et vérifiez la quantité du produit : s'il est en rupture, réapprovisionnez-le. Vérifiez aussi la recherche (nom ou SKU), et rouvrez le catalogue si vous venez d'ajouter le produit.",
  'help.s15.i4.k': 'produit absent introuvable manquant catalogue invisible rupture',
  'help.s15.i5.q': "J'ai besoin d'aide, qui contacter ?",
  'help.s15.i5.a':
    "Cherchez d'abord votre question ici : tapez un mot-clé dans la recherche en haut de cette page. Pour le reste, adressez-vous à la personne ou à la société qui vous a fourni Tavrune Manager, en lui indiquant la version affichée dans **À propos**. Avant toute intervention sur votre ordinateur, exportez une sauvegarde (Paramètres, **Exporter**).",
  'help.s15.i5.k': 'aide contact support assistance problème question',

  'help.s16.title': 'À propos',
  'help.s16.i1.q': "Quelle est la version de l'application ?",
  'help.s16.i1.a1': 'Vous utilisez **Tavrune Manager** version {version}.',
  'help.s16.i1.k': 'version à propos numéro logiciel',
} as const satisfies Record<string, string>;

export type HelpKey = keyof typeof helpFr;
