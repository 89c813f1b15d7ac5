// The RAII layer under the SQL facility, the migrations and the repair.
#include <gtest/gtest.h>

#include "shell/sql/sqlite.h"
#include "sql_test_support.h"

namespace tavrune::shell::sql {
namespace {

using testing_support::TempDataHome;

Database open_set_up(const std::string& path) {
  auto opened = Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(opened.ok()) << opened.error();
  Database db = std::move(opened).value();
  EXPECT_EQ(set_up_connection(db), std::nullopt);
  return db;
}

std::string count(const Database& db) {
  auto stmt = db.prepare("SELECT count(*) FROM t");
  EXPECT_TRUE(stmt.ok()) << stmt.error();
  EXPECT_EQ(sqlite3_step(stmt->get()), SQLITE_ROW);
  return std::to_string(sqlite3_column_int64(stmt->get(), 0));
}

TEST(SqliteLayer, TransactionRollsBackUnlessCommitted) {
  TempDataHome home;
  Database db = open_set_up(home.root() + "/t.db");
  ASSERT_EQ(db.exec("CREATE TABLE t (v)"), std::nullopt);
  {
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx.ok()) << tx.error();
    ASSERT_EQ(db.exec("INSERT INTO t VALUES (1)"), std::nullopt);
  }  // an early way out: nothing stays
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(count(db), "0");
  {
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx.ok());
    ASSERT_EQ(db.exec("INSERT INTO t VALUES (1)"), std::nullopt);
    ASSERT_EQ(tx->commit(), std::nullopt);
  }
  EXPECT_EQ(count(db), "1");
  {
    // A text that ends the transaction itself leaves nothing to roll back.
    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx.ok());
    ASSERT_EQ(db.exec("INSERT INTO t VALUES (2); COMMIT"), std::nullopt);
  }
  EXPECT_EQ(count(db), "2");
  // A second BEGIN inside an open transaction is refused with the engine's text.
  auto outer = Transaction::begin(db);
  ASSERT_TRUE(outer.ok());
  auto inner = Transaction::begin(db);
  EXPECT_EQ(inner.error(), "error returned from database: (code: 1) cannot start a transaction within a transaction");
}

TEST(SqliteLayer, ConnectionsAreSetUpAlike) {
  TempDataHome home;
  Database db = open_set_up(home.root() + "/t.db");
  ASSERT_EQ(db.exec("CREATE TABLE p (id INTEGER PRIMARY KEY); CREATE TABLE c (pid INTEGER REFERENCES p(id))"),
            std::nullopt);
  EXPECT_EQ(db.exec("INSERT INTO c VALUES (5)"),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  EXPECT_EQ(db.message(), "FOREIGN KEY constraint failed");
  // -1 reads a setting without changing it.
  const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                                          {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                                          {SQLITE_DBCONFIG_DEFENSIVE, 1}};
  for (const auto& [op, expected] : settings) {
    int value = -1;
    ASSERT_EQ(sqlite3_db_config(db.get(), op, -1, &value), SQLITE_OK);
    EXPECT_EQ(value, expected) << op;
  }
  // Defensive mode: the schema cannot be written as a table.
  ASSERT_EQ(db.exec("PRAGMA writable_schema = ON"), std::nullopt);
  EXPECT_NE(db.exec("UPDATE sqlite_master SET sql = 'x' WHERE name = 'p'"), std::nullopt);
}

TEST(SqliteLayer, OpenFailureGivesBothForms) {
  TempDataHome home;
  std::string plain;
  auto opened = Database::open(home.root() + "/missing/x.db", SQLITE_OPEN_READWRITE, &plain);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "error returned from database: (code: 14) unable to open database file");
  EXPECT_EQ(plain, "unable to open database file");
}

TEST(SqliteLayer, PrepareWalksAScriptStatementByStatement) {
  TempDataHome home;
  Database db = open_set_up(home.root() + "/t.db");
  std::string_view rest = "SELECT 1; SELECT 2; -- the end";
  int statements = 0, empty = 0;
  while (!rest.empty()) {
    auto stmt = db.prepare(rest, &rest);
    ASSERT_TRUE(stmt.ok()) << stmt.error();
    (*stmt ? statements : empty)++;
  }
  EXPECT_EQ(statements, 2);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(db.prepare("SELEC 1").error(), "error returned from database: (code: 1) near \"SELEC\": syntax error");
}

}  // namespace
}  // namespace tavrune::shell::sql
