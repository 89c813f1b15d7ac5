import type { HelpKey } from './fr';

// English texts of the help centre, with the keys of the French help texts.
export const helpEn: Record<HelpKey, string> = {
  'help.title': 'Help',
  'help.subtitle': 'User guide and frequently asked questions',
  'help.center': 'Help center',
  'help.intro': 'Search for a question or browse the sections below.',
  'help.search_placeholder': 'Search the help (e.g. backup, invoice, stock…)',
  'help.clear_search': 'Clear the search',
  'help.no_result': 'No result.',
  'help.results': '{n, plural, one {# result} other {# results}} for "{query}"',
  'help.no_answer': 'No answer matches your search. Try another keyword.',

  'help.s1.title': 'Getting started',
  'help.s1.i1.q': 'What is Tavrune Manager?',
  'help.s1.i1.a1': 'Tavrune Manager is management software for small shops, installed on your computer. It lets you:',
  'help.s1.i1.li1': 'manage your **products**, your **stock** and your **suppliers**;',
  'help.s1.i1.li2': 'sell at the counter with a **cart**, which creates the delivery note and deducts the stock;',
  'help.s1.i1.li3': 'follow your **clients**, their payments and their **cheques**;',
  'help.s1.i1.li4':
    'make and print your **invoices**, **quotes** and **delivery notes**, and follow your earnings in the **reports**.',
  'help.s1.i1.a2':
    'The application speaks French, Arabic and English. Your data stays on your computer and you can back it up at any time.',
  'help.s1.i1.k': 'software program overview discover features management shop store business',
  'help.s1.i2.q': 'How do I log in to the application?',
  'help.s1.i2.a1':
    'At every start, the application shows a login page that asks for your **username** and your **password**.',
  'help.s1.i2.a2':
    'A new installation opens with the default credentials: from the first use, replace them with your own in',
  'help.s1.i2.a3': 'to protect your data.',
  'help.s1.i2.k': 'login password username access sign in',
  'help.s1.i3.q': 'I forgot my password, what should I do?',
  'help.s1.i3.a1':
    'On the login page, click **Forgot your password?**, type a new username and a new password, then choose a **backup file** (.json) of this application: an exported file or an automatic backup. The file proves that the data belongs to you; your new credentials are then saved and you log in with them.',
  'help.s1.i3.a2':
    'This recovery works only in **local mode**. When a remote server is configured it is disabled: ask the administrator of that server.',
  'help.s1.i3.k': 'forgot lost password recover reset credentials login locked access',
  'help.s1.i4.q': 'Where is my data stored? Is it safe?',
  'help.s1.i4.a':
    'All your data is stored on your computer, in a single file, **ormatis.db**, kept in the folder ~/.local/share/com.tavrunemanager.stock. It leaves the computer only when you decide so: an exported file, a remote server, or viewing from a phone on your network. Your password is never kept in clear: only a salted fingerprint (hash) is stored. To protect you from a breakdown, the automatic backup writes a copy every 2 hours by default when your data has changed; also keep one away from the computer.',
  'help.s1.i4.k': 'data stored file folder location safety security database ormatis.db privacy',
  'help.s1.i5.q': 'Do I need the Internet?',
  'help.s1.i5.a':
    'No. The application works fully **offline**: products, sales, invoices and backups stay on your computer. The Internet is only used to check for updates and, if you configure one, to reach the remote server. Viewing on a phone goes through your local Wi-Fi network, without the Internet.',
  'help.s1.i5.k': 'internet connection offline network wifi online',
  'help.s1.i6.q': 'What do the red and orange quantity colors mean?',
  'help.s1.i6.a1': 'On the',
  'help.s1.i6.a2': " page, each product's quantity is shown in a colored pill:",
  'help.s1.i6.li1': '**red**: out of stock, the quantity is at 0;',
  'help.s1.i6.li2': '**orange**: low stock, the quantity has reached the reorder threshold or gone below it;',
  'help.s1.i6.li3':
    '**green**: the quantity is above the threshold, all is well. The Products catalogue uses orange and green the same way.',
  'help.s1.i6.k': 'color colour red orange green pill quantity out of stock low threshold',

  'help.s2.title': 'The dashboard',
  'help.s2.i1.q': 'What is the dashboard for?',
  'help.s2.i1.a1': 'The',
  'help.s2.i1.a2': ' is the first page shown after logging in. It sums up your stock at a glance:',
  'help.s2.i1.li1': '**Products in stock**: the number of products recorded;',
  'help.s2.i1.li2': '**Stock value**: the sum of quantity × sale price over all your products;',
  'help.s2.i1.li3': '**Suppliers**: the number of your suppliers;',
  'help.s2.i1.li4': '**Low stock alerts**: the number of products that have reached their threshold;',
  'help.s2.i1.li5': 'the **recent movements**: the latest stock ins and outs;',
  'help.s2.i1.li6':
    'the products in **low stock** and a **summary** of units (total, products below the threshold, units to restock).',
  'help.s2.i1.a3':
    'Click a card to open the matching page. The dashboard changes nothing: its figures are computed again each time you open it.',
  'help.s2.i1.k': 'dashboard home summary figures indicators value movements overview',

  'help.s3.title': 'My products and stock',
  'help.s3.i1.q': 'How do I add a product?',
  'help.s3.i1.a1': 'Open the',
  'help.s3.i1.a2': ' page and click **Add a product**, then fill in the form:',
  'help.s3.i1.li1': '**Name**: the name of the product (required);',
  'help.s3.i1.li2': '**SKU**: a reference or the version of the product (optional);',
  'help.s3.i1.li3': '**Quantity**: the number of units in stock;',
  'help.s3.i1.li4': '**Reorder threshold**: the quantity from which an alert is shown;',
  'help.s3.i1.li5': '**Unit price**: the sale price in dirhams;',
  'help.s3.i1.li6': '**Purchase price**: what the product costs you, used to compute your earnings;',
  'help.s3.i1.li7': '**Supplier**: choose it from the list (required).',
  'help.s3.i1.a3':
    "Click **Add** to save. The buttons on the product's row then let you edit or delete it. The dashboard's **+ Add a product** button opens the same form.",
  'help.s3.i1.k': 'add create new product item article reference sku price',
  'help.s3.i2.q': 'How do I add or remove stock (restock)?',
  'help.s3.i2.a1': 'On the',
  'help.s3.i2.a2':
    ' page, each product has two buttons: **Restock** (green) to add units and **Stock out** (orange) to remove some. Type the quantity and click **Validate**.',
  'help.s3.i2.a3':
    "Each stock in or out is recorded as a stock movement, shown on the dashboard and in the reports, and stock never goes below 0. Use these buttons rather than the product's form: changing the quantity in the form records no movement. Sales and delivered delivery notes take stock out automatically.",
  'help.s3.i2.k': 'in out restock add remove quantity movement stock',
  'help.s3.i3.q': 'What is the "reorder threshold"?',
  'help.s3.i3.a':
    'It is the limit you choose. As long as more products remain than this threshold, all is well. As soon as the quantity drops to this threshold (or below), the application shows an alert to warn you that it is time to reorder. Example: if your threshold is 5, you will be alerted when only 5 products or fewer remain.',
  'help.s3.i3.k': 'threshold reorder minimum alert limit order',
  'help.s3.i4.q': 'What is the Stock alerts page for?',
  'help.s3.i4.a1': 'The',
  'help.s3.i4.a2':
    " page lists every product that has reached its reorder threshold, smallest quantities first: those out of stock have a red border, the others an orange one. For each you see the current stock, the threshold, the missing quantity and the last movement; the **Restock** button opens the product's stock entry directly.",
  'help.s3.i4.k': 'alerts low stock out of stock missing urgent threshold',
  'help.s3.i5.q': 'What is the Products page (catalogue) for?',
  'help.s3.i5.a1': 'The',
  'help.s3.i5.a2':
    ' page is your sales catalogue: it shows the products that have stock, with their price and the quantity available. Click **Add to cart** for each item sold, then open the',
  'help.s3.i5.a3': ' to finish the sale. The search finds a product by its name or its SKU.',
  'help.s3.i5.k': 'catalogue catalog products sale sell add to cart item',

  'help.s4.title': 'Selling: cart and order',
  'help.s4.i1.q': 'How do I sell products at the counter?',
  'help.s4.i1.a1': 'A counter sale takes a few steps:',
  'help.s4.i1.li1': 'Open the',
  'help.s4.i1.li2': ' page and look for the products sold.',
  'help.s4.i1.li3': 'Click **Add to cart** (one click per unit), then open the',
  'help.s4.i1.li4': ' to check the quantities.',
  'help.s4.i1.li5':
    "Click **Place the order** and choose the client; the note's number and date are filled in for you.",
  'help.s4.i1.li6': 'Click **Create the delivery note**: the sale is recorded.',
  'help.s4.i1.a2':
    'Stock is deducted automatically and a delivery note with the status **Delivered** is created: you can print it or turn it into an invoice later. When a product does not have enough stock, the sale is refused and the short products are listed.',
  'help.s4.i1.k': 'sell sale counter till checkout client order cart',
  'help.s4.i2.q': 'What is the Cart for?',
  'help.s4.i2.a1': 'The',
  'help.s4.i2.a2':
    ' gathers the products chosen in the catalogue. There you can change quantities with the − and + buttons, remove a line or empty the whole cart, then click **Place the order**. The number of units is shown beside the Cart entry of the menu. The cart is not saved: it is emptied when you close the application.',
  'help.s4.i2.k': 'cart basket quantity empty remove total order',
  'help.s4.i3.q': 'What happens when I place an order?',
  'help.s4.i3.a1': 'When you click **Create the delivery note**:',
  'help.s4.i3.li1':
    'the application checks that each product has enough stock; otherwise nothing is saved and the short products are listed;',
  'help.s4.i3.li2':
    'a **delivery note** with the status **Delivered** is created for the chosen client, with the next number (BL-year-number);',
  'help.s4.i3.li3': "each product's quantity is deducted from stock and a stock movement is recorded.",
  'help.s4.i3.a2':
    'The cart is then emptied and a link opens the note so you can print it. To invoice this sale, create the invoice from the note: stock will not be deducted a second time.',
  'help.s4.i3.k': 'order confirm sale delivery note stock deducted number',

  'help.s5.title': 'My clients',
  'help.s5.i1.q': 'How do I manage my clients?',
  'help.s5.i1.a1': 'On the',
  'help.s5.i1.a2':
    " page, click **Add a client** and enter the client's name, phone, email, address, ICE and IF, the total owed, what has already been paid and the payment method. The buttons of each row edit (or settle) and delete the client; careful, deleting a client also deletes its payments, cheques, invoices, quotes and delivery notes. Click a client's name to see its invoice history.",
  'help.s5.i1.k': 'client customer add edit delete record contact phone address',
  'help.s5.i2.q': 'How do I know who owes me money?',
  'help.s5.i2.a1': 'The',
  'help.s5.i2.a2':
    ' page shows at the top the total to pay, the amount already paid, the pending cheques and the **remaining due**. In the list, the amount each client still owes appears in orange, and the **Remaining** filter keeps only the clients who owe you money; a settled client has a green pill.',
  'help.s5.i2.k': 'debt owes credit unpaid remaining due balance money',
  'help.s5.i3.q': "What are a client's history and payments for?",
  'help.s5.i3.a1':
    "A client's **history** (click the name) shows the client's invoices with their products and total, filtered by status. You can add a note to each invoice there and create a new invoice for this client.",
  'help.s5.i3.a2':
    'The **payments** (link "Payment history") record what the client pays: amount, date and payment method. Each payment adds to the amount already paid and lowers the remaining due; payments made on the client\'s cheques are listed there too, but are managed from the Cheques page.',
  'help.s5.i3.k': 'history payment installment deposit settlement note purchases',
  'help.s5.i4.q': 'What are ICE and IF?',
  'help.s5.i4.a':
    "The **ICE** (Identifiant Commun de l'Entreprise, 15 digits) and the **IF** (Identifiant Fiscal, the tax identifier) are the official identifiers of a business in Morocco. Enter those of your business clients in their record: they are printed on the invoices, quotes and delivery notes you make for them. Your own are entered in Business info.",
  'help.s5.i4.k': 'ice if identifier tax business number morocco',
  'help.s5.i5.q': 'How is the amount a client owes calculated?',
  'help.s5.i5.a1':
    "A client's **remaining due** is the total to pay minus the amount already paid (never below 0), plus the part not yet paid of the client's **pending** cheques.",
  'help.s5.i5.a2':
    "The total to pay is entered in the client's record. The amount already paid grows with each direct payment and each payment on one of the client's cheques; you can also correct it by hand with the **Edit / settle** button. Encashed or rejected cheques no longer count in the remaining due.",
  'help.s5.i5.k': 'calculation amount remaining due total paid pending cheque balance',

  'help.s6.title': 'My suppliers',
  'help.s6.i1.q': 'How do I manage my suppliers?',
  'help.s6.i1.a1': 'The',
  'help.s6.i1.a2':
    ' page shows your suppliers with their contact, email, phone and the number of products linked to them. Click **Add a supplier** to create one; the buttons of each card edit or delete it.',
  'help.s6.i1.a3':
    'Each product belongs to a supplier. Careful: deleting a supplier also deletes its products and the cheques made out to it. The supplier "Inconnue" is created automatically for products without a known supplier; "La Banque", "Garantie !" and "Retourné au client" only serve as cheque payees and are not shown in this list.',
  'help.s6.i1.k': 'supplier vendor wholesaler contact add delete purchases',

  'help.s7.title': 'My cheques',
  'help.s7.i1.q': 'What is the Cheques page for?',
  'help.s7.i1.a1': 'The',
  'help.s7.i1.a2':
    " page tracks the cheques your clients give you: client, payee (a supplier, the bank…), number, amount, date, encashment, payment delay and status (**en attente** = pending, **encaissé** = encashed, **rejeté** = rejected). At the top, the totals by status; a red box points out the cheques whose delay has been reached. Click a cheque's number to see its details and payments. The **Add a client** button creates a client without leaving the page.",
  'help.s7.i1.k': 'cheque check encashed rejected pending payee bank status',
  'help.s7.i2.q': 'What is a cheque\'s "payment delay" for?',
  'help.s7.i2.a':
    "It is the number of days after the cheque's date by which it must be paid. Example: a cheque dated March 1 with a delay of 30 days falls due on March 31. From that day on, while it is **pending**, it is marked in red and a notification warns you (the application checks at login and then every 5 minutes). A delay of 0 means no due date.",
  'help.s7.i2.k': 'delay due date days notification reminder late',
  'help.s7.i3.q': 'What are the payments (versements) on a cheque for?',
  'help.s7.i3.a1':
    'A client can settle a cheque in several parts. Open the cheque (click its number) and add each **payment** with its amount, date, payment method and a note if needed; a payment cannot exceed the remaining amount.',
  'help.s7.i3.a2':
    "Each payment adds to the client's amount already paid. When the payments cover the whole amount, the cheque becomes **encashed** automatically; if you then delete a payment, it goes back to **pending**.",
  'help.s7.i3.k': 'payment versement partial remaining encashed installments',
  'help.s7.i4.q': 'In which order do the payments appear?',
  'help.s7.i4.a1': 'Payments are shown from the most recent to the oldest, by their **date**.',
  'help.s7.i4.a2':
    "For two payments of the same date, the one entered last comes first. In a client's history, the direct payments and those made on the client's cheques are mixed in the same order.",
  'help.s7.i4.k': 'order sort date recent oldest list payments',

  'help.s8.title': 'My invoices, quotes and delivery notes',
  'help.s8.i1.q': 'What is the difference between an invoice, a quote and a delivery note?',
  'help.s8.i1.a':
    'The **invoice** asks for the payment of a sale: it has a due date and a payment status (draft, pending, paid, overdue) and never touches stock. The **quote** is a price offer valid until a date; it does not touch stock either. The **delivery note** goes with the goods handed to the client: it is what takes stock out when it is **delivered**, and you can then turn it into an invoice.',
  'help.s8.i1.k': 'difference invoice quote delivery note document',
  'help.s8.i2.q': 'How do I create a detailed invoice?',
  'help.s8.i2.a1': 'Click',
  'help.s8.i2.a2':
    ', choose the client, check the proposed number, the status and the dates (the due date is 15 days ahead by default), then add one line per product with its quantity and price.',
  'help.s8.i2.a3':
    "If needed, enter the **VAT** rate and a **discount** in dirhams: the subtotal excl. tax, the VAT and the **TOTAL incl. tax** are computed for you. Click **Save the invoice**. Your company's and the client's details are copied into the invoice; afterwards only its status can change. An invoice never changes stock.",
  'help.s8.i2.k': 'create new invoice line vat tax discount total number',
  'help.s8.i3.q': 'How do I manage my invoice list?',
  'help.s8.i3.a1': 'The',
  'help.s8.i3.a2':
    ' page lists all your invoices, newest first. Search by number, client or email, or filter by status; a red box at the top points out the invoices past due that are not paid.',
  'help.s8.i3.a3':
    'Click an invoice to show it, change its status (for example **Paid**) and print it. Deleting an invoice does not touch stock; when it was made from a delivery note, that note becomes **Delivered** again.',
  'help.s8.i3.k': 'invoice list status paid overdue due print delete',
  'help.s8.i4.q': 'How do I create and manage a quote?',
  'help.s8.i4.a1': 'Open the',
  'help.s8.i4.a2':
    ' page and click **New quote**: choose the client, add the products, the VAT, the discount and the validity date (30 days by default), then save. Open the quote afterwards to print it and change its status (draft, pending, accepted, rejected); pending quotes past their validity date are pointed out at the top of the list. A quote never changes stock.',
  'help.s8.i4.k': 'quote estimate offer proposal price validity accepted rejected',
  'help.s8.i5.q': 'How do I create a delivery note?',
  'help.s8.i5.a1': 'Click',
  'help.s8.i5.a2':
    ', choose the client and add the products with their quantities (without going over the available stock), then the VAT and the discount if needed, and save.',
  'help.s8.i5.a3':
    'With the status **Delivered** (the default), stock is deducted as soon as the note is saved; with **Draft**, nothing moves until you set the note to **Delivered** on its page. Sales made with the cart create a delivery note too.',
  'help.s8.i5.k': 'delivery note bl create new delivered draft delivery',
  'help.s8.i6.q': 'Is stock deducted at delivery or at invoicing?',
  'help.s8.i6.a':
    'At **delivery**. A draft delivery note does not change stock; as soon as its status becomes **delivered**, the quantities are deducted and a stock movement is recorded. If you revert it to draft or delete it choosing to restore, the products go back into stock. An invoice created from the note does **not** deduct stock a second time.',
  'help.s8.i6.k': 'stock deducted delivery invoicing twice double restore',
  'help.s8.i7.q': 'How do I turn a delivery note into an invoice?',
  'help.s8.i7.a1': 'On the',
  'help.s8.i7.a2':
    " page, click the green **Create the invoice** icon of a delivered note, or the button of the same name on the note's page. The invoice opens with the note's client, products, discount and VAT; check the number, the status and the dates, then save.",
  'help.s8.i7.a3':
    'The note then becomes **Invoiced** and stock is not deducted a second time. If you delete that invoice, the note becomes **Delivered** again.',
  'help.s8.i7.k': 'turn convert delivery note invoice invoiced',

  'help.s9.title': 'My company information',
  'help.s9.i1.q': 'Where and why should I enter my company information?',
  'help.s9.i1.a1': 'Open the',
  'help.s9.i1.a2':
    ' page and enter your company name, logo, legal form, identifiers (ICE, IF, CNSS, RC, patente), share capital, address, contact details, RIB and payment terms, then click **Save the information**.',
  'help.s9.i1.a3':
    'This information is printed on your invoices, quotes and delivery notes. It is copied into each document when the document is saved: a later change does not alter the documents already made. The VAT rate, for its part, is chosen in each document.',
  'help.s9.i1.k': 'company business logo ice if rc patente cnss rib header details',

  'help.s10.title': 'My reports',
  'help.s10.i1.q': 'What is the Reports page for?',
  'help.s10.i1.a1': 'The',
  'help.s10.i1.a2':
    ' page sums up your business: stock value, units in and out, products in low stock, earnings, stock value by supplier, stock movements by month and detail by product. Everything is computed again from your data each time it opens; the page changes nothing.',
  'help.s10.i1.k': 'reports statistics analysis activity stock movements supplier',
  'help.s10.i2.q': 'Where can I see my earnings (buy / sell)?',
  'help.s10.i2.a1': 'On the',
  'help.s10.i2.a2':
    ' page, the **Earnings (buy / sell)** card computes the margin of your sales (sale price minus purchase price) for today, this month, this year and in total, compared with the previous period, with a chart of the last 6 months, a monthly detail and your 5 most profitable products.',
  'help.s10.i2.a3':
    'Delivered or invoiced delivery notes count, and so do invoices made without a note; draft notes and quotes do not. For accurate figures, enter the **purchase price** of your products: a line without a purchase price counts its whole sale price as margin and is marked "estimated".',
  'help.s10.i2.k': 'earnings margin profit gain purchase sale profitability figures',

  'help.s11.title': 'Backing up and protecting my data',
  'help.s11.i1.q': 'How do I back up my data?',
  'help.s11.i1.a1': 'Open',
  'help.s11.i1.a2': ', **Data backup** card:',
  'help.s11.i1.li1':
    'the **automatic backup** runs while you are logged in: every 2 hours by default, and only when data has changed, it writes a file in the folder "Documents/Tavrune Manager Backup";',
  'help.s11.i1.li2': 'you can change its frequency (from 1 to 24 hours, or a custom interval) or turn it off;',
  'help.s11.i1.li3': '**Choose a folder** makes it write elsewhere, for example to a USB drive;',
  'help.s11.i1.li4': '**Back up now** writes a backup file right away;',
  'help.s11.i1.li5':
    '**Export** saves all your data to a .json file wherever you choose, and **Import** takes it back from such a file.',
  'help.s11.i1.k': 'backup automatic copy save export import folder frequency',
  'help.s11.i2.q': 'How do I restore my data on another computer?',
  'help.s11.i2.a1': 'On the old computer, open',
  'help.s11.i2.a2':
    ' and click **Export**, or take a file from the folder "Documents/Tavrune Manager Backup". Copy that .json file to the new computer, open Tavrune Manager there, log in, then click **Import** in Settings and choose the file.',
  'help.s11.i2.a3':
    'The import **merges** the file with the data already there: it adds the new records and neither changes nor deletes anything that exists. On a computer where the application has not been used yet, you therefore get all your data back, login credentials included.',
  'help.s11.i2.k': 'restore recover import new computer transfer migration merge',
  'help.s11.i3.q': 'What happens if my computer is lost, stolen or breaks down?',
  'help.s11.i3.a':
    'Your data is only on this computer: without a copy elsewhere, it would be lost. So keep a backup away from the computer: a **USB drive** chosen as the automatic backup folder, an exported file kept in a safe place, or the **remote server** if you have one. On another computer, import the latest backup file (Settings, **Import**) to get everything back. The data file is not encrypted: protect access to your computer as well.',
  'help.s11.i3.k': 'lost stolen breakdown theft broken disk protection recovery',
  'help.s11.i4.q': 'Can I copy my backup to a USB stick or external drive?',
  'help.s11.i4.a':
    'Yes. A backup is a plain **.json** file: copy it from the folder "Documents/Tavrune Manager Backup", or export it straight to the stick or drive with the **Export** button in Settings. You can also make the stick the automatic backup folder (see the next questions).',
  'help.s11.i4.k': 'copy usb stick flash drive external disk json file',
  'help.s11.i5.q': 'How do I back up my data to a USB flash drive to protect myself if the computer breaks down?',
  'help.s11.i5.a1':
    'Have the automatic backup write to a USB flash drive: if the computer breaks down, your data is on the drive.',
  'help.s11.i5.li1': 'Plug in the USB drive.',
  'help.s11.i5.li2': 'In Settings, **USB backup** card, click **Detect USB drives**.',
  'help.s11.i5.li3': 'Click **Use for backup** next to your drive: a "Tavrune Manager Backup" folder is created on it.',
  'help.s11.i5.li4': 'Leave the drive plugged in: the automatic backups are written to it at the chosen frequency.',
  'help.s11.i5.a2':
    'If the drive is removed, the next backup is written to the default folder "Documents/Tavrune Manager Backup" and a message tells you so. On another computer, import the latest file from the drive (Settings, **Import**).',
  'help.s11.i5.k': 'usb flash drive stick backup breakdown protection folder detect',
  'help.s11.i6.q': 'How do I automatically set up a USB flash drive as the backup folder?',
  'help.s11.i6.a1': 'The application can do it for you as soon as you plug in a drive:',
  'help.s11.i6.li1': 'Log in to the application, then plug in the USB drive.',
  'help.s11.i6.li2': 'The application detects the drive and offers to use it as the automatic backup folder.',
  'help.s11.i6.li3':
    'Click **Yes, use this drive**: a "Tavrune Manager Backup" folder is created on the drive and becomes the backup folder.',
  'help.s11.i6.li4':
    'The drive is remembered: each time you plug it in again, it becomes the backup folder again, without a new question.',
  'help.s11.i6.a2':
    'If you answer **No thanks**, the drive is not offered again before your next login. A read-only drive is reported and cannot be used. Choosing or resetting the folder by hand in Settings forgets the remembered drives.',
  'help.s11.i6.k': 'usb flash drive stick automatic detection plug remembered backup folder',

  'help.s12.title': 'Viewing my data on a phone',
  'help.s12.i1.q': 'How do I see my data from a phone or tablet?',
  'help.s12.i1.a1': 'Open',
  'help.s12.i1.a2':
    ', **Mobile viewing** card: choose the port if needed (8787 by default) and a PIN code, then click **Start**. An address and a QR code are shown.',
  'help.s12.i1.a3':
    'On the phone or tablet, connected to the **same Wi-Fi network** as the computer, scan the QR code with the camera or type the address into the browser, without installing anything. There you view your figures, products, clients, cheques and documents **read-only**: nothing can be changed. The computer must stay on with the application open.',
  'help.s12.i1.k': 'phone mobile tablet smartphone viewing qr code wifi browser',
  'help.s12.i2.q': 'Is the viewing server secure?',
  'help.s12.i2.a':
    'It is **read-only**: nobody can change your data from a phone. But the exchanges are not encrypted and the PIN code travels in clear over the local network. So always set a **PIN** (without a PIN, anyone on the same network can read your data), use viewing only on a network you trust, never on a public or shared Wi-Fi, and stop the server when you are not using it.',
  'help.s12.i2.k': 'security secure safe pin code network encryption trusted wifi',

  'help.s13.title': 'The remote server (online protection)',
  'help.s13.i1.q': 'What is the remote server (backend) for?',
  'help.s13.i1.a1':
    'The remote server is an **optional** online service, run by yourself or by a provider. When its address is set, logins to the application are checked by that server and, in the 24 hours after each login, every backup (automatic or **Back up now**) also sends it a copy of all your data: you thus keep a copy away from the computer.',
  'help.s13.i1.a2': 'To use it, enter its address in',
  'help.s13.i1.a3':
    '(**Login credentials** card, **Backend URL** field) and save; leave the field empty to stay in local mode, with no exchange with any server. In remote mode, password recovery with a backup file is disabled.',
  'help.s13.i1.k': 'remote server backend online cloud sync url copy',
  'help.s13.i2.q': 'Do I need a database password in the application?',
  'help.s13.i2.a':
    'No. Your data is in a local file that the application opens itself: no database password is asked for. For a remote server, only its address is entered in Settings; you then log in with the username and password of your account on that server.',
  'help.s13.i2.k': 'password database connection server configuration',

  'help.s14.title': 'Settings and personalization',
  'help.s14.i1.q': 'What is the Settings page for?',
  'help.s14.i1.a1': 'The',
  'help.s14.i1.a2': " page, opened from the link at the top of the window, gathers the application's settings:",
  'help.s14.i1.li1': '**Login credentials**: your username, your password and the address of the remote server;',
  'help.s14.i1.li2': '**Data backup**: automatic backup, frequency, folder, immediate backup, export and import;',
  'help.s14.i1.li3': '**USB backup**: detecting drives and choosing one as the backup folder;',
  'help.s14.i1.li4': '**Mobile viewing**: the server that shows your data on a phone.',
  'help.s14.i1.k': 'settings preferences configuration options language',
  'help.s14.i2.q': 'How do I change my password or username?',
  'help.s14.i2.a1': 'Open',
  'help.s14.i2.a2':
    ', **Login credentials** card: type the new username or the new password, then click **Save**. Leave the password empty to keep the current one. The new credentials apply from the next login; the password is stored as a salted fingerprint, never in clear.',
  'help.s14.i2.k': 'change edit password username credentials security',

  'help.s15.title': 'Frequently asked questions',
  'help.s15.i1.q': 'I made a mistake entering data, what should I do?',
  'help.s15.i1.a':
    'Products, clients, suppliers and cheques are corrected with their **Edit** button, and a stock quantity with **Restock** or **Stock out**. A wrong payment is deleted and entered again. An invoice, a quote or a delivery note can no longer be edited once saved, only its status changes: delete it and create it again (for a delivered note, choose **Delete and restore** to put the products back into stock). Every deletion asks for a confirmation.',
  'help.s15.i1.k': 'mistake error correct edit undo delete typo',
  'help.s15.i2.q': 'Can I use the application on several computers?',
  'help.s15.i2.a':
    'The application is made for a single computer: each computer has its own data file, and nothing is synchronized between them. To change computers, export your data on the old one and import it on the new one (Settings). A phone or tablet can view your data read-only through mobile viewing.',
  'help.s15.i2.k': 'several computers machines share network synchronize multi',
  'help.s15.i3.q': 'Does my data stay accurate if I make a sale?',
  'help.s15.i3.a':
    'Yes. For each sale, the application first checks that there is enough stock, then records the delivery note, deducts the quantities sold and writes a stock movement for each product, all in one go: if an error occurs, nothing is saved halfway. Stock never goes below 0, and the invoice made later from the note does not deduct it a second time. The dashboard, the alerts and the reports therefore follow your sales.',
  'help.s15.i3.k': 'accurate reliable correct sale stock consistency error',
  'help.s15.i4.q': 'What should I do if a product does not appear in the sales catalogue?',
  'help.s15.i4.a1': 'The',
  'help.s15.i4.a2': ' catalogue only shows the products whose quantity is above 0. Open the',
  'help.s15.i4.a3':
    " page and check the product's quantity: if it is out of stock, restock it. Also check the search (name or SKU), and reopen the catalogue if you have just added the product.",
  'help.s15.i4.k': 'product missing absent not found catalogue invisible out of stock',
  'help.s15.i5.q': 'I need help, who should I contact?',
  'help.s15.i5.a':
    'First look for your question here: type a keyword in the search at the top of this page. For anything else, contact the person or company that supplied Tavrune Manager to you, giving them the version shown in **About**. Before anyone works on your computer, export a backup (Settings, **Export**).',
  'help.s15.i5.k': 'help contact support assistance problem question',

  'help.s16.title': 'About',
  'help.s16.i1.q': 'What is the application version?',
  'help.s16.i1.a1': 'You are using **Tavrune Manager** version {version}.',
  'help.s16.i1.k': 'version about number software',
};
