// ensure_schema_cmd on real files in a temporary data folder.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "shell/sql/sql_facility.h"
#include "sql_test_support.h"
#include "store/migrations.h"
#include "store/schema_repair.h"

namespace {

using tavrune::shell::SqlFacility;
using namespace tavrune::testing_support;

// A shop database after its nine migrations, as the page's first load leaves it.
void create_shop_database() {
  SqlFacility f({{tavrune::store::kShopDatabaseAddress, tavrune::store::schema_migrations()}},
                [] { return tavrune::platform::app_data_dir(); });
  auto r = load(f, tavrune::store::kShopDatabaseAddress);
  // An ASSERT in a void helper leaves only the helper; the calling test goes on.
  ASSERT_TRUE(r.ok()) << r.error();
}

// Runs the repair once and gives back everything it logged. An empty string means it reported
// neither a change nor a failure.
std::string repair(const TempDataHome& home) {
  std::ostringstream log;
  tavrune::store::ensure_schema(home.app_dir(), log);
  return log.str();
}

TEST(StoreSchemaRepair, NewDatabaseGetsPaymentDelayOnceThenNothing) {
  TempDataHome home;
  create_shop_database();
  {
    RawDb db(home.db_path());
    // A row that exists before the column does shows that the repair fills old rows with the
    // default 0.
    ASSERT_EQ(db.exec("INSERT INTO cheques (cheque_number, amount) VALUES ('0001', 150)"), "");
  }
  EXPECT_EQ(repair(home), "[schema] added cheques.payment_delay_days\n");
  {
    RawDb db(home.db_path());
    EXPECT_EQ(db.column("SELECT payment_delay_days FROM cheques"), std::vector<std::string>{"0"});
    // SQLite appends an added column, so it is the last name listed.
    EXPECT_EQ(db.column("SELECT name FROM pragma_table_info('cheques')").back(), "payment_delay_days");
  }
  EXPECT_EQ(repair(home), "");
}

TEST(StoreSchemaRepair, RecreatesMissingTablesWithoutIndexes) {
  TempDataHome home;
  create_shop_database();
  // This first repair adds payment_delay_days, which keeps that line out of the log compared
  // below.
  repair(home);
  {
    RawDb db(home.db_path());
    ASSERT_EQ(db.exec("DROP TABLE delivery_note_remise; DROP TABLE cheque_payments;"), "");
  }
  // The statement for cheque_payments is migration 8's and lacks created_at, which migration 9
  // adds, so the new table needs the column step too. Tables must therefore be handled before
  // columns.
  EXPECT_EQ(repair(home),
            "[schema] created delivery_note_remise\n"
            "[schema] created cheque_payments\n"
            "[schema] added cheque_payments.created_at\n");
  RawDb db(home.db_path());
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'delivery_note_remise'"),
            "0");
  EXPECT_EQ(db.column("SELECT name FROM pragma_table_info('cheque_payments')"),
            (std::vector<std::string>{"id", "cheque_id", "amount", "date", "method", "note", "created_at"}));
  EXPECT_EQ(repair(home), "");
}

TEST(StoreSchemaRepair, TablesOutsideItsListAreLeftMissing) {
  TempDataHome home;
  create_shop_database();
  repair(home);
  {
    RawDb db(home.db_path());
    // With foreign keys on, SQLite first deletes the rows of a table being dropped, and references
    // to invoices could refuse that.
    ASSERT_EQ(db.exec("PRAGMA foreign_keys = OFF; DROP TABLE invoices;"), "");
  }
  EXPECT_EQ(repair(home), "");
  RawDb db(home.db_path());
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'invoices'"), "0");
}

TEST(StoreSchemaRepair, ColumnNamesCompareCaseSensitively) {
  TempDataHome home;
  create_shop_database();
  {
    RawDb db(home.db_path());
    // The repair sees no column spelled payment_delay_days and tries to add it, but SQLite ignores
    // case in column names and refuses.
    ASSERT_EQ(db.exec("ALTER TABLE cheques ADD COLUMN PAYMENT_DELAY_DAYS INTEGER"), "");
  }
  EXPECT_EQ(repair(home),
            "[schema] ALTER TABLE \"cheques\" ADD COLUMN \"payment_delay_days\" INTEGER DEFAULT 0 failed: "
            "duplicate column name: payment_delay_days\n");
}

TEST(StoreSchemaRepair, NoDatabaseFileMeansNothingHappens) {
  TempDataHome home;
  ASSERT_TRUE(tavrune::platform::create_dir_all(home.app_dir()) == std::nullopt);
  ::testing::internal::CaptureStderr();
  auto r = tavrune::store::ensure_schema_cmd(home.app_dir());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(r, std::nullopt);
  // Opening a missing file with SQLite's defaults would create it, so the folder must still be
  // empty.
  EXPECT_FALSE(std::filesystem::exists(home.db_path()));
  EXPECT_TRUE(std::filesystem::is_empty(home.app_dir()));
}

TEST(StoreSchemaRepair, CommandWritesToStandardErrorAndAnswersSuccess) {
  TempDataHome home;
  create_shop_database();
  ::testing::internal::CaptureStderr();
  // Without an argument the command finds the data folder itself. An empty optional is its success
  // answer.
  auto r = tavrune::store::ensure_schema_cmd();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[schema] added cheques.payment_delay_days\n");
  EXPECT_EQ(r, std::nullopt);
}

TEST(StoreSchemaRepair, UnopenableDatabaseIsReportedNotFailed) {
  TempDataHome home;
  ASSERT_TRUE(tavrune::platform::create_dir_all(home.db_path()) == std::nullopt);  // a folder in its place
  std::ostringstream log;
  // A directory cannot be opened as a database; the reason goes to the log and the call returns
  // normally.
  tavrune::store::ensure_schema(home.app_dir(), log);
  EXPECT_EQ(log.str(), "[schema] open failed: unable to open database file\n");
}

TEST(StoreSchemaRepair, UnknownDataFolderIsTheOnlyError) {
  TempDataHome home;
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With both variables gone no data folder can be worked out, and the reason comes back as the
  // answer.
  EXPECT_EQ(tavrune::store::ensure_schema_cmd(), std::optional<std::string>("unknown path"));
}

}  // namespace
