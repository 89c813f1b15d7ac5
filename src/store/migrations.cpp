/*
 * Assembles the SQL texts of the shop database's migrations and hands them out as one list in
 * version order. The first two texts are written out in full, while the later ones are joined at
 * compile time from the macros in schema_sql.h, so editing a macro used here also edits a stored
 * text. Order matters because later texts build on earlier ones: versions 3, 4 and 7 alter tables
 * from version 1, version 7 also refers to the table from version 6, and version 9 alters the
 * tables from versions 5 and 8. Nothing here runs SQL; the texts take effect only when the list's
 * user executes them.
 */
#include "store/migrations.h"

#include "store/schema_sql.h"

namespace tavrune::store {

namespace {

// The texts below are the stored format: each database records the SHA-384
// of every text applied to it and refuses to load when a recorded text has
// changed. Never edit one, not even its white space; add a new migration.

constexpr char kCreateOrmatisSchema[] =
    "\n"
    "PRAGMA foreign_keys = ON;\n"
    "\n"
    // suppliers
    "CREATE TABLE IF NOT EXISTS suppliers (\n"
    "  id             INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  name           TEXT NOT NULL,\n"
    "  contact_person TEXT,\n"
    "  email          TEXT,\n"
    "  phone          TEXT\n"
    ");\n"
    "\n"
    // inventory_items
    "CREATE TABLE IF NOT EXISTS inventory_items (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  name          TEXT NOT NULL,\n"
    "  sku           TEXT,\n"
    "  quantity      REAL DEFAULT 0,\n"
    "  reorder_level REAL DEFAULT 0,\n"
    "  unit_price    REAL DEFAULT 0,\n"
    "  supplier_id   INTEGER REFERENCES suppliers(id)\n"
    ");\n"
    "\n"
    // stock_movements
    "CREATE TABLE IF NOT EXISTS stock_movements (\n"
    "  id              INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  item_id         INTEGER REFERENCES inventory_items(id),\n"
    "  quantity_change REAL,\n"
    "  movement_type   TEXT,\n"
    "  date            TEXT\n"
    ");\n"
    "\n"
    // stock_alerts
    "CREATE TABLE IF NOT EXISTS stock_alerts (\n"
    "  id         INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  item_id    INTEGER REFERENCES inventory_items(id),\n"
    "  message    TEXT,\n"
    "  status     TEXT,\n"
    "  created_at TEXT\n"
    ");\n"
    "\n"
    // clients
    "CREATE TABLE IF NOT EXISTS clients (\n"
    "  id             INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  name           TEXT,\n"
    "  address        TEXT,\n"
    "  phone          TEXT,\n"
    "  email          TEXT,\n"
    "  products       TEXT,\n"
    "  total_amount   REAL DEFAULT 0,\n"
    "  paid_amount    REAL DEFAULT 0,\n"
    "  payment_method TEXT,\n"
    "  added_date     TEXT,\n"
    "  paid_date      TEXT,\n"
    "  cash_date      TEXT\n"
    ");\n"
    "\n"
    // client_extra
    "CREATE TABLE IF NOT EXISTS client_extra (\n"
    "  id        INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  client_id INTEGER REFERENCES clients(id),\n"
    "  ice       TEXT,\n"
    "  if_tax    TEXT\n"
    ");\n"
    "\n"
    // client_payment_methods
    "CREATE TABLE IF NOT EXISTS client_payment_methods (\n"
    "  id        INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  client_id INTEGER REFERENCES clients(id),\n"
    "  method    TEXT\n"
    ");\n"
    "\n"
    // cheques
    "CREATE TABLE IF NOT EXISTS cheques (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  client_id     INTEGER REFERENCES clients(id),\n"
    "  supplier_id   INTEGER REFERENCES suppliers(id),\n"
    "  cheque_number TEXT,\n"
    "  amount        REAL,\n"
    "  date          TEXT,\n"
    "  status        TEXT\n"
    ");\n"
    "\n"
    // invoices
    "CREATE TABLE IF NOT EXISTS invoices (\n"
    "  id             INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  invoice_number TEXT,\n"
    "  client_id      INTEGER REFERENCES clients(id),\n"
    "  issue_date     TEXT,\n"
    "  due_date       TEXT,\n"
    "  status         TEXT,\n"
    "  line_items     TEXT,\n"
    "  total_amount   REAL\n"
    ");\n"
    "\n"
    // invoice_note
    "CREATE TABLE IF NOT EXISTS invoice_note (\n"
    "  id         INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  invoice_id INTEGER REFERENCES invoices(id),\n"
    "  notes      TEXT\n"
    ");\n"
    "\n"
    // invoice_remise
    "CREATE TABLE IF NOT EXISTS invoice_remise (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  invoice_id    INTEGER REFERENCES invoices(id),\n"
    "  remise_type   TEXT,\n"
    "  remise_value  REAL,\n"
    "  remise_amount REAL\n"
    ");\n"
    "\n"
    // invoice_meta
    "CREATE TABLE IF NOT EXISTS invoice_meta (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  invoice_id    INTEGER REFERENCES invoices(id),\n"
    "  company_json  TEXT,\n"
    "  client_json   TEXT,\n"
    "  payment_terms TEXT\n"
    ");\n"
    "\n"
    // quotes
    "CREATE TABLE IF NOT EXISTS quotes (\n"
    "  id           INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  quote_number TEXT,\n"
    "  client_id    INTEGER REFERENCES clients(id),\n"
    "  issue_date   TEXT,\n"
    "  valid_until  TEXT,\n"
    "  status       TEXT,\n"
    "  line_items   TEXT,\n"
    "  total_amount REAL\n"
    ");\n"
    "\n"
    // quote_meta
    "CREATE TABLE IF NOT EXISTS quote_meta (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  quote_id      INTEGER REFERENCES quotes(id),\n"
    "  company_json  TEXT,\n"
    "  client_json   TEXT,\n"
    "  payment_terms TEXT\n"
    ");\n"
    "\n"
    // quote_remise
    "CREATE TABLE IF NOT EXISTS quote_remise (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  quote_id      INTEGER REFERENCES quotes(id),\n"
    "  remise_type   TEXT,\n"
    "  remise_value  REAL,\n"
    "  remise_amount REAL\n"
    ");\n"
    "\n"
    // business_info
    "CREATE TABLE IF NOT EXISTS business_info (\n"
    "  id      INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  name    TEXT,\n"
    "  address TEXT,\n"
    "  phone   TEXT,\n"
    "  email   TEXT,\n"
    "  tax_id  TEXT,\n"
    "  patente TEXT,\n"
    "  rc      TEXT\n"
    ");\n"
    "\n"
    // business_extra
    "CREATE TABLE IF NOT EXISTS business_extra (\n"
    "  id            INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  ice           TEXT,\n"
    "  cinss         TEXT,\n"
    "  legal_form    TEXT,\n"
    "  capital       TEXT,\n"
    "  city          TEXT,\n"
    "  rib           TEXT,\n"
    "  website       TEXT,\n"
    "  payment_terms TEXT\n"
    ");\n"
    "\n"
    // business_tva
    "CREATE TABLE IF NOT EXISTS business_tva (\n"
    "  id       INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  tva_rate REAL DEFAULT 20\n"
    ");\n"
    "\n"
    // business_logo
    "CREATE TABLE IF NOT EXISTS business_logo (\n"
    "  id   INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  logo TEXT\n"
    ");\n"
    "\n"
    // company_info
    "CREATE TABLE IF NOT EXISTS company_info (\n"
    "  id      INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  patente TEXT,\n"
    "  rc      TEXT\n"
    ");\n"
    "\n"
    // auth_settings
    "CREATE TABLE IF NOT EXISTS auth_settings (\n"
    "  id       INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  username TEXT,\n"
    "  password TEXT\n"
    ");\n"
    "\n"
    // indexes
    "CREATE INDEX IF NOT EXISTS idx_inventory_items_supplier ON inventory_items(supplier_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_stock_movements_item ON stock_movements(item_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_stock_alerts_item ON stock_alerts(item_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_cheques_client ON cheques(client_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_cheques_supplier ON cheques(supplier_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_invoices_client ON invoices(client_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_quotes_client ON quotes(client_id);\n";

// The primary key allows one row per non-null key, so a plain second insert of the same key fails
// and a writer that wants to replace a value needs an upsert. The text is a single line with no
// line feed at its end, and that shape is part of its checksum. The repair's table list has no
// entry for app_meta, so ensure_schema does not recreate it.
constexpr char kCreateAppMeta[] = "CREATE TABLE IF NOT EXISTS app_meta (key TEXT PRIMARY KEY, value TEXT);";

// Joins to "ALTER TABLE inventory_items ADD COLUMN purchase_price REAL DEFAULT 0;". The lone " "
// literals supply the spaces between name and declaration; without them the two would run
// together. Rows already in the table read 0 in the new column. SQLite has no IF NOT EXISTS for
// ADD COLUMN, so this statement fails when the column is already there, unlike the CREATE
// statements, which pass over an existing table.
constexpr char kAddInventoryPurchasePrice[] =
    "ALTER TABLE " SCHEMA_T_INVENTORY_ITEMS " ADD COLUMN " SCHEMA_C_PURCHASE_PRICE " " SCHEMA_D_PURCHASE_PRICE ";";

// Joins to "ALTER TABLE cheques ADD COLUMN encaissement_date TEXT;". The declaration has no
// default, so cheques stored before this version read NULL and queries must allow for that.
constexpr char kAddChequeEncaissementDate[] =
    "ALTER TABLE " SCHEMA_T_CHEQUES " ADD COLUMN " SCHEMA_C_ENCAISSEMENT_DATE " " SCHEMA_D_ENCAISSEMENT_DATE ";";

// The macro stops at the closing parenthesis, so the semicolon is added here. The table starts
// without created_at, which version 9 adds. No index is made on client_id, so a lookup of one
// client's payments scans the table.
constexpr char kCreateClientPayments[] = SCHEMA_CREATE_CLIENT_PAYMENTS ";";

// Each macro ends without semicolon or line feed, so the ";\n" after it closes the statement and
// the next "\n" leaves a blank line. The indexes come last because CREATE INDEX fails on a table
// that does not exist. IF NOT EXISTS lets the text succeed on a database where the repair has
// already created these tables; the repair makes no indexes, so the three still have to come from
// here.
constexpr char kCreateDeliveryNotes[] =
    "\n" SCHEMA_CREATE_DELIVERY_NOTES
    ";\n"
    "\n" SCHEMA_CREATE_DELIVERY_NOTE_META
    ";\n"
    "\n" SCHEMA_CREATE_DELIVERY_NOTE_REMISE
    ";\n"
    "\n"
    "CREATE INDEX IF NOT EXISTS idx_delivery_notes_client ON delivery_notes(client_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_delivery_note_meta_doc ON delivery_note_meta(delivery_note_id);\n"
    "CREATE INDEX IF NOT EXISTS idx_delivery_note_remise_doc ON delivery_note_remise(delivery_note_id);\n";

// Joins to "ALTER TABLE invoices ADD COLUMN delivery_note_id INTEGER REFERENCES
// delivery_notes(id);". With foreign keys on, SQLite accepts an added REFERENCES column only if
// its default is NULL, which is why the declaration must not gain another default. Existing
// invoices therefore hold NULL, which the foreign key does not check, meaning no linked note.
constexpr char kAddInvoiceDeliveryNote[] =
    "ALTER TABLE " SCHEMA_T_INVOICES " ADD COLUMN " SCHEMA_C_DELIVERY_NOTE_ID " " SCHEMA_D_DELIVERY_NOTE_ID ";";

// Creates the table before its index, as version 6 does. The index serves lookups by cheque_id,
// the column that ties a payment to its cheque. The created_at column is absent at this point and
// arrives with version 9.
constexpr char kCreateChequePayments[] =
    "\n" SCHEMA_CREATE_CHEQUE_PAYMENTS
    ";\n"
    "\n"
    "CREATE INDEX IF NOT EXISTS idx_cheque_payments_cheque ON cheque_payments(cheque_id);\n";

// Adds the same column to both payment tables, so versions 5 and 8 must have run first. Payments
// stored earlier read NULL, and so does a later insert that leaves the column out, since no
// default fills in the time. Neither statement tolerates a column that is already present.
constexpr char kAddPaymentCreatedAt[] =
    "\n"
    "ALTER TABLE " SCHEMA_T_CLIENT_PAYMENTS " ADD COLUMN " SCHEMA_C_CREATED_AT " " SCHEMA_D_CREATED_AT
    ";\n"
    "ALTER TABLE " SCHEMA_T_CHEQUE_PAYMENTS " ADD COLUMN " SCHEMA_C_CREATED_AT " " SCHEMA_D_CREATED_AT ";\n";

}  // namespace

// Returns a reference to a list built on the first call and kept until the program ends, so
// callers may hold on to it without copying. Initialization of a local static is thread-safe, so
// concurrent first calls still build one list.
const std::vector<Migration>& schema_migrations() {
  // A new migration goes at the end with the next number, 10, so that it runs after everything it
  // may depend on. A new table or index also has to be entered in schema.h, whose arrays have
  // fixed sizes: versions 1, 2, 5, 6 and 8 create 21 + 1 + 1 + 3 + 1 = 27 tables, and versions 1,
  // 6 and 8 create 7 + 3 + 1 = 11 indexes.
  static const std::vector<Migration> list = {
      {1, "create_ormatis_schema", kCreateOrmatisSchema, MigrationKind::Up},
      {2, "create_app_meta", kCreateAppMeta, MigrationKind::Up},
      {3, "add_inventory_purchase_price", kAddInventoryPurchasePrice, MigrationKind::Up},
      {4, "add_cheque_encaissement_date", kAddChequeEncaissementDate, MigrationKind::Up},
      {5, "create_client_payments", kCreateClientPayments, MigrationKind::Up},
      {6, "create_delivery_notes", kCreateDeliveryNotes, MigrationKind::Up},
      {7, "add_invoice_delivery_note", kAddInvoiceDeliveryNote, MigrationKind::Up},
      {8, "create_cheque_payments", kCreateChequePayments, MigrationKind::Up},
      {9, "add_payment_created_at", kAddPaymentCreatedAt, MigrationKind::Up},
  };
  return list;
}

}  // namespace tavrune::store
