/*
 * Supplies table names, column names, column declarations and whole CREATE TABLE statements as
 * macros, because the compiler joins only adjacent literals and could not splice in named
 * constants. The migrations wrap them in ALTER TABLE text and semicolons, and schema.h places the
 * same pieces in the arrays that the repair walks through.
 */
#pragma once
// The schema's shared pieces as string-literal macros, so that the migration
// texts (stored format: their checksums are recorded in every database) and
// the schema repair are built from the very same bytes at compile time.
// Internal to src/store.

// Tables that the repair creates or extends.
#define SCHEMA_T_INVENTORY_ITEMS "inventory_items"
#define SCHEMA_T_CHEQUES "cheques"
#define SCHEMA_T_INVOICES "invoices"
#define SCHEMA_T_CLIENT_PAYMENTS "client_payments"
// Also the target of the reference in SCHEMA_D_DELIVERY_NOTE_ID, so a change here reaches the
// invoices column too.
#define SCHEMA_T_DELIVERY_NOTES "delivery_notes"
#define SCHEMA_T_DELIVERY_NOTE_META "delivery_note_meta"
#define SCHEMA_T_DELIVERY_NOTE_REMISE "delivery_note_remise"
#define SCHEMA_T_CHEQUE_PAYMENTS "cheque_payments"

// Columns added after their table's creation: name, then declaration.
#define SCHEMA_C_PURCHASE_PRICE "purchase_price"
#define SCHEMA_D_PURCHASE_PRICE "REAL DEFAULT 0"
// The repair compares column names byte for byte while SQLite ignores ASCII case, so a spelling
// that differs only in case would make it try to add a column that exists.
#define SCHEMA_C_ENCAISSEMENT_DATE "encaissement_date"
#define SCHEMA_D_ENCAISSEMENT_DATE "TEXT"
#define SCHEMA_C_DELIVERY_NOTE_ID "delivery_note_id"
#define SCHEMA_D_DELIVERY_NOTE_ID "INTEGER REFERENCES " SCHEMA_T_DELIVERY_NOTES "(id)"
#define SCHEMA_C_CREATED_AT "created_at"
#define SCHEMA_D_CREATED_AT "TEXT"
// Used by the repair's column list and by no migration, so a database gains this column only when
// ensure_schema runs.
#define SCHEMA_C_PAYMENT_DELAY_DAYS "payment_delay_days"
#define SCHEMA_D_PAYMENT_DELAY_DAYS "INTEGER DEFAULT 0"

// CREATE TABLE statements laid out over several lines, ending with the
// closing parenthesis (no semicolon, no line feed).
#define SCHEMA_CREATE_DELIVERY_NOTES                       \
  "CREATE TABLE IF NOT EXISTS " SCHEMA_T_DELIVERY_NOTES    \
  " (\n"                                                   \
  "  id              INTEGER PRIMARY KEY AUTOINCREMENT,\n" \
  "  delivery_number TEXT,\n"                              \
  "  client_id       INTEGER REFERENCES clients(id),\n"    \
  "  issue_date      TEXT,\n"                              \
  "  status          TEXT,\n"                              \
  "  line_items      TEXT,\n"                              \
  "  total_amount    REAL\n"                               \
  ")"

// No UNIQUE on delivery_note_id, so the table itself accepts several rows for one note. With
// foreign keys on, a note that still has rows here cannot be deleted, as the reference names no ON
// DELETE action.
#define SCHEMA_CREATE_DELIVERY_NOTE_META                        \
  "CREATE TABLE IF NOT EXISTS " SCHEMA_T_DELIVERY_NOTE_META     \
  " (\n"                                                        \
  "  id               INTEGER PRIMARY KEY AUTOINCREMENT,\n"     \
  "  delivery_note_id INTEGER REFERENCES delivery_notes(id),\n" \
  "  company_json     TEXT,\n"                                  \
  "  client_json      TEXT,\n"                                  \
  "  payment_terms    TEXT\n"                                   \
  ")"

#define SCHEMA_CREATE_DELIVERY_NOTE_REMISE                      \
  "CREATE TABLE IF NOT EXISTS " SCHEMA_T_DELIVERY_NOTE_REMISE   \
  " (\n"                                                        \
  "  id               INTEGER PRIMARY KEY AUTOINCREMENT,\n"     \
  "  delivery_note_id INTEGER REFERENCES delivery_notes(id),\n" \
  "  remise_type      TEXT,\n"                                  \
  "  remise_value     REAL,\n"                                  \
  "  remise_amount    REAL\n"                                   \
  ")"

// Leaves out created_at on purpose of order: version 9 adds it, and having it here would change
// the text of version 8 and make that later ALTER fail as a duplicate. When the repair creates
// this table, its column pass runs afterwards and adds created_at in the same call.
#define SCHEMA_CREATE_CHEQUE_PAYMENTS                    \
  "CREATE TABLE IF NOT EXISTS " SCHEMA_T_CHEQUE_PAYMENTS \
  " (\n"                                                 \
  "  id        INTEGER PRIMARY KEY AUTOINCREMENT,\n"     \
  "  cheque_id INTEGER REFERENCES cheques(id),\n"        \
  "  amount    REAL DEFAULT 0,\n"                        \
  "  date      TEXT,\n"                                  \
  "  method    TEXT,\n"                                  \
  "  note      TEXT\n"                                   \
  ")"

// Used by migration 5 alone; the repair can add created_at to this table but skips it when the
// table is missing.
#define SCHEMA_CREATE_CLIENT_PAYMENTS                    \
  "CREATE TABLE IF NOT EXISTS " SCHEMA_T_CLIENT_PAYMENTS \
  " (\n"                                                 \
  "  id        INTEGER PRIMARY KEY AUTOINCREMENT,\n"     \
  "  client_id INTEGER REFERENCES clients(id),\n"        \
  "  amount    REAL DEFAULT 0,\n"                        \
  "  date      TEXT,\n"                                  \
  "  method    TEXT\n"                                   \
  ")"
