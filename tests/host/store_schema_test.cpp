// The shop database as the facility creates and upgrades it: the full schema
// on a new file, the refusals, and the rules the schema enforces.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/sql/migration.h"
#include "shell/sql/sql_facility.h"
#include "sql_test_support.h"
#include "store/migrations.h"
#include "store/schema.h"

namespace {

using tavrune::shell::Json;
using tavrune::shell::SqlFacility;
using tavrune::store::kShopDatabaseAddress;
using tavrune::store::schema_migrations;
using namespace tavrune::testing_support;

// The bookkeeping table's name, kept as a string because the tests paste it into their queries.
const std::string kBook = tavrune::shell::sql::kMigrationsTable;

// The first n migrations, for a database that is only partly upgraded. n may not exceed the list's
// size; first(2) holds versions 1 and 2.
std::vector<tavrune::store::Migration> first(std::size_t n) {
  const auto& all = schema_migrations();
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

// A facility for the shop database with the given migration list.
std::unique_ptr<SqlFacility> shop(std::vector<tavrune::store::Migration> list) {
  return std::make_unique<SqlFacility>(SqlFacility::MigrationMap{{kShopDatabaseAddress, std::move(list)}},
                                       [] { return tavrune::platform::app_data_dir(); });
}

// Loads the shop database once and closes it again.
tavrune::shell::SqlResult load_once(std::vector<tavrune::store::Migration> list) {
  auto f = shop(std::move(list));
  auto r = load(*f, kShopDatabaseAddress);
  // The file must be released before a test opens it with RawDb, so the shutdown comes before the
  // return.
  f->shutdown();
  return r;
}

// Sets make a comparison independent of order but swallow duplicates, which is why the counts are
// compared as well.
std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// The table name is pasted into the SQL, so it may hold no quote. An unknown table lists no
// columns and gives false. The comparison heeds case, unlike SQLite's own.
bool has_column(RawDb& db, const std::string& table, const std::string& column) {
  for (const auto& c : db.column("SELECT name FROM pragma_table_info('" + table + "')")) {
    if (c == column) return true;
  }
  return false;
}

TEST(StoreSchema, NewFileGetsEveryTableIndexAndBookkeepingRow) {
  TempDataHome home;
  auto r = load_once(schema_migrations());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), kShopDatabaseAddress);

  RawDb db(home.db_path());
  // Each row becomes one text, such as "2:create_app_meta:1:48": version, description, success as
  // 1, and the checksum's length. 48 is the raw size of a SHA-384 digest; hex text would count 96.
  EXPECT_EQ(db.column("SELECT version || ':' || description || ':' || success || ':' || length(checksum) FROM " +
                      kBook + " ORDER BY version"),
            (std::vector<std::string>{
                "1:create_ormatis_schema:1:48", "2:create_app_meta:1:48", "3:add_inventory_purchase_price:1:48",
                "4:add_cheque_encaissement_date:1:48", "5:create_client_payments:1:48", "6:create_delivery_notes:1:48",
                "7:add_invoice_delivery_note:1:48", "8:create_cheque_payments:1:48", "9:add_payment_created_at:1:48"}));
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kBook + " WHERE execution_time < 0 OR installed_on IS NULL"), "0");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kBook + " WHERE typeof(checksum) <> 'blob'"), "0");

  // The underscore in LIKE stands for any one character, so this leaves out names like
  // sqlite_sequence, which SQLite keeps for itself.
  auto tables = db.column(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> '" + kBook + "'");
  EXPECT_EQ(tables.size(), 27u);
  EXPECT_EQ(as_set(tables), as_set({tavrune::store::kSchemaTables.begin(), tavrune::store::kSchemaTables.end()}));
  // The same filter drops the indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY.
  auto indexes = db.column("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'");
  EXPECT_EQ(indexes.size(), 11u);
  EXPECT_EQ(as_set(indexes), as_set({tavrune::store::kSchemaIndexes.begin(), tavrune::store::kSchemaIndexes.end()}));

  // Columns added by later migrations come last, in the order of addition.
  EXPECT_EQ(db.column("SELECT name FROM pragma_table_info('client_payments')"),
            (std::vector<std::string>{"id", "client_id", "amount", "date", "method", "created_at"}));
  EXPECT_EQ(db.column("SELECT name FROM pragma_table_info('cheques')").back(), "encaissement_date");
  // No migration makes this column; the repair step adds it.
  EXPECT_FALSE(has_column(db, "cheques", "payment_delay_days"));
}

TEST(StoreSchema, SecondLoadRunsNoMigrationStatement) {
  TempDataHome home;
  ASSERT_TRUE(load_once(schema_migrations()).ok());
  std::vector<std::string> before;
  {
    RawDb db(home.db_path());
    // A row written anew could carry another time or duration, so the rows are kept here and
    // compared whole after the second load.
    before = db.column("SELECT version || ':' || execution_time || ':' || installed_on FROM " + kBook);
    // Migration 1 would create this index again if it ran.
    ASSERT_EQ(db.exec("DROP INDEX idx_quotes_client"), "");
  }
  auto r = load_once(schema_migrations());
  ASSERT_TRUE(r.ok()) << r.error();
  RawDb db(home.db_path());
  // The dropped index stays away, so migration 1 did not run in the second load.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_quotes_client'"), "0");
  EXPECT_EQ(db.column("SELECT version || ':' || execution_time || ':' || installed_on FROM " + kBook), before);
}

struct RefusalCase {
  const char* name;
  std::size_t applied_first;   // migrations applied before tampering
  const char* tamper;          // statements run on the file directly
  const char* error;           // the load's exact error
  const char* versions_after;  // recorded versions after the refused load
};

// The tampering leaves each file in a state the next load must refuse. A checksum of 48 zero bytes
// does not match the text's digest; version 10 has no text in the list of nine; a FALSE success
// marks a migration as unfinished. The last case applies only two migrations, so that version 3 is
// still pending and its ALTER meets a column that is already there.
const RefusalCase kRefusals[] = {
    {"changed checksum", 3, "UPDATE _shell_migrations SET checksum = zeroblob(48) WHERE version = 3",
     "migration 3 was previously applied but has been modified", "1,2,3"},
    {"unknown recorded version", 3,
     "INSERT INTO _shell_migrations (version, description, success, checksum, execution_time)"
     " VALUES (10, 'from_elsewhere', TRUE, zeroblob(48), 0)",
     "migration 10 was previously applied but is missing in the resolved migrations", "1,2,3,10"},
    {"row with success false", 3, "UPDATE _shell_migrations SET success = FALSE WHERE version = 2",
     "migration 2 is partially applied; its row in the table _shell_migrations must be repaired by hand", "1,2,3"},
    {"pending ALTER whose column exists", 2, "ALTER TABLE inventory_items ADD COLUMN purchase_price REAL",
     "while executing migration 3: error returned from database: (code: 1) duplicate column name: purchase_price",
     "1,2"},
};

TEST(StoreSchema, RefusedFilesKeepTheirStateAndSayWhy) {
  for (const auto& c : kRefusals) {
    SCOPED_TRACE(c.name);
    // A new folder in each round, so that no case sees the tampering of another.
    TempDataHome home;
    ASSERT_TRUE(load_once(first(c.applied_first)).ok());
    {
      RawDb db(home.db_path());
      ASSERT_EQ(db.exec(c.tamper), "");
    }
    ::testing::internal::CaptureStderr();
    auto r = load_once(schema_migrations());
    const std::string err_out = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    // The error returned to the caller and the line logged are the same but for the prefix.
    EXPECT_EQ(err_out, std::string("[sql] load sqlite:ormatis.db failed: ") + c.error + "\n");

    RawDb db(home.db_path());
    // The inner ORDER BY sets the order in which group_concat joins the versions.
    EXPECT_EQ(db.scalar("SELECT group_concat(version, ',') FROM (SELECT version FROM " + kBook + " ORDER BY version)"),
              c.versions_after);
    // None of the migrations after the refusal ran: cheques still lacks
    // the column of migration 4.
    EXPECT_FALSE(has_column(db, "cheques", "encaissement_date"));
  }
}

TEST(StoreSchema, FailedMigrationIsRetriedAtTheNextLoad) {
  TempDataHome home;
  ASSERT_TRUE(load_once(first(2)).ok());
  {
    RawDb db(home.db_path());
    ASSERT_EQ(db.exec("ALTER TABLE inventory_items ADD COLUMN purchase_price REAL"), "");
  }
  const std::string failed =
      "[sql] load sqlite:ormatis.db failed: while executing migration 3: error returned from database: (code: 1) "
      "duplicate column name: purchase_price\n";
  for (int attempt = 0; attempt < 2; ++attempt) {  // still pending, so tried again
    ::testing::internal::CaptureStderr();
    // A failed migration leaves no row, so the second attempt meets it as pending and gives the
    // same message.
    EXPECT_FALSE(load_once(schema_migrations()).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), failed);
  }
  {
    RawDb db(home.db_path());
    ASSERT_EQ(db.exec("ALTER TABLE inventory_items DROP COLUMN purchase_price"), "");
  }
  auto r = load_once(schema_migrations());
  ASSERT_TRUE(r.ok()) << r.error();
  RawDb db(home.db_path());
  // Migrations 1 and 2 come from the first load, 3 to 9 from the last one.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kBook), "9");
}

TEST(StoreSchema, MigrationsApplyOnlyToTheShopAddress) {
  TempDataHome home;
  auto f = shop(schema_migrations());
  auto r = load(*f, "sqlite:other.db");
  ASSERT_TRUE(r.ok()) << r.error();
  f->shutdown();
  RawDb db(home.db_path("other.db"));
  // Not even the bookkeeping table is made for an address without migrations.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master"), "0");
  EXPECT_FALSE(std::filesystem::exists(home.db_path()));
}

TEST(StoreSchema, ReferencesAndIdsAreEnforcedThroughTheFacility) {
  TempDataHome home;
  auto f = shop(schema_migrations());
  const std::string db = kShopDatabaseAddress;
  ASSERT_TRUE(load(*f, db).ok());
  // 787 is SQLite's extended code for a foreign key violation. Seeing it shows that enforcement is
  // on for the facility's connections, which SQLite by default leaves off.
  const std::string fk = "error returned from database: (code: 787) FOREIGN KEY constraint failed";

  ASSERT_TRUE(execute(*f, db, "INSERT INTO clients (name) VALUES ($1)", Json::array({"Amine"})).ok());
  ASSERT_TRUE(execute(*f, db, "INSERT INTO invoices (client_id) VALUES (1)").ok());
  // Invoice 1 still names client 1; once that invoice is gone the same DELETE succeeds.
  auto del = execute(*f, db, "DELETE FROM clients WHERE id = 1");
  EXPECT_FALSE(del.ok());
  EXPECT_EQ(del.error(), fk);
  ASSERT_TRUE(execute(*f, db, "DELETE FROM invoices WHERE id = 1").ok());
  EXPECT_TRUE(execute(*f, db, "DELETE FROM clients WHERE id = 1").ok());

  // A delivery note that an invoice still names cannot go.
  ASSERT_TRUE(execute(*f, db, "INSERT INTO delivery_notes (delivery_number) VALUES ('BL-2026-001')").ok());
  ASSERT_TRUE(execute(*f, db, "INSERT INTO invoices (delivery_note_id) VALUES (1)").ok());
  EXPECT_EQ(execute(*f, db, "DELETE FROM delivery_notes WHERE id = 1").error(), fk);

  // Supplier 99 does not exist, so the insert fails and uses up no id.
  auto bad = execute(*f, db, "INSERT INTO inventory_items (name, supplier_id) VALUES ('Vis', $1)", Json::array({99}));
  EXPECT_EQ(bad.error(), fk);
  // A null reference is not checked. The ids then run: Vis 1, Clou 2 and, after Clou is deleted,
  // Boulon 3.
  auto ok =
      execute(*f, db, "INSERT INTO inventory_items (name, supplier_id) VALUES ('Vis', $1)", Json::array({nullptr}));
  ASSERT_TRUE(ok.ok()) << ok.error();
  ASSERT_TRUE(execute(*f, db, "INSERT INTO inventory_items (name) VALUES ('Clou')").ok());
  ASSERT_TRUE(execute(*f, db, "DELETE FROM inventory_items WHERE id = 2").ok());
  auto next = execute(*f, db, "INSERT INTO inventory_items (name) VALUES ('Boulon')");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.value()["lastInsertId"], 3);  // the freed id 2 is not given again
  auto row = select(*f, db, "SELECT * FROM inventory_items WHERE id = 3");
  // The text pins the column order too: purchase_price, added by migration 3, comes last. Columns
  // not named in the INSERT show their defaults.
  EXPECT_EQ(row.value().dump(),
            R"([{"id":3,"name":"Boulon","sku":null,"quantity":0.0,"reorder_level":0.0,"unit_price":0.0,)"
            R"("supplier_id":null,"purchase_price":0.0}])");
  f->shutdown();
}

}  // namespace
