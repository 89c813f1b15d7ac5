// The RAII layer under the SQL facility, the migrations and the repair.
#include <gtest/gtest.h>

#include "shell/sql/sqlite.h"
#include "shell/sql/statements.h"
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

TEST(SqliteLayer, RowsWrittenAsTextReadBackAsTheRowsBuiltAsJson) {
  TempDataHome home;
  Database db = open_set_up(home.root() + "/t.db");
  // Every kind of value a column can hold, with the texts a serializer must
  // escape or mend: quotes, back slashes, control characters, non-ASCII
  // letters, bytes that are not UTF-8, and a whole real number.
  ASSERT_EQ(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"), std::nullopt);
  const char* values[] = {
      "NULL",
      "0",
      "-9223372036854775808",
      "9223372036854775807",
      "1.5",
      "5.0",
      "0.1",
      "-2.5e-300",
      "1e300",
      "9e999",
      "''",
      "'plain'",
      "'a\"b\\c'",
      "char(0)",
      "char(1, 8, 9, 10, 12, 13, 31, 127)",
      "'Café n°12 — ثمن'",
      "x'ff41c3'",
      "CAST(x'41ff42c3' AS TEXT)",
      "x''",
      "char(8232, 8233)",
  };
  for (const char* v : values) {
    ASSERT_EQ(db.exec(std::string("INSERT INTO t (v) VALUES (") + v + ")"), std::nullopt) << v;
  }
  const std::string query = "SELECT id, v, v AS \"name \"\"quoted\"\"\" FROM t ORDER BY id";
  RunOutcome as_json, as_text;
  ASSERT_EQ(run_sql(db, query, Json::array(), Collect::json, &as_json), std::nullopt);
  ASSERT_EQ(run_sql(db, query, Json::array(), Collect::text, &as_text), std::nullopt);
  ASSERT_EQ(as_json.rows.size(), std::size(values));
  // The very text the page got when the rows were built first and then
  // written (an infinite real included: both write null).
  EXPECT_EQ(as_text.rows_text, as_json.rows.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TEST(SqliteLayer, RowsAsTextCoverEveryStatementAndRepeatedNames) {
  TempDataHome home;
  Database db = open_set_up(home.root() + "/t.db");
  RunOutcome none;
  ASSERT_EQ(run_sql(db, "CREATE TABLE t (v); SELECT * FROM t", Json::array(), Collect::text, &none), std::nullopt);
  EXPECT_EQ(none.rows_text, "[]");
  RunOutcome two;
  ASSERT_EQ(run_sql(db, "SELECT 1 AS a, 2 AS a; SELECT 'x' AS b", Json::array(), Collect::text, &two), std::nullopt);
  EXPECT_EQ(two.rows_text, R"([{"a":1,"a":2},{"b":"x"}])");
  // A reader keeps the last of a repeated name, as the object form does.
  RunOutcome built;
  ASSERT_EQ(run_sql(db, "SELECT 1 AS a, 2 AS a; SELECT 'x' AS b", Json::array(), Collect::json, &built), std::nullopt);
  EXPECT_EQ(Json::parse(two.rows_text), built.rows);
}

// Rows past the answer limit are refused, whether one value alone passes it
// (known from its size before it is read) or it is passed while writing.
TEST(SqliteLayer, AnswersPastTheLimitAreRefused) {
  TempDataHome home;
  Database db = open_set_up(home.root() + "/t.db");
  constexpr std::size_t kLimit = 1024 * 1024;
  const std::string rows =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1) SELECT i FROM n";
  struct Case {
    const char* what;
    std::string query;
    Json values;
    bool ok;
  };
  const Case cases[] = {
      {"a zeroblob that alone passes it", "SELECT zeroblob(600000) AS b", Json::array(), false},
      {"a zeroblob within it", "SELECT zeroblob(300000) AS b", Json::array(), true},
      {"a blob whose digits pass it", "SELECT randomblob(400000) AS b", Json::array(), false},
      {"a text that alone passes it", "SELECT printf('%.*c', 1100000, 'x') AS t", Json::array(), false},
      {"a text within it", "SELECT printf('%.*c', 1000000, 'x') AS t", Json::array(), true},
      {"a text whose escapes pass it", "SELECT printf('%.*c', 300000, char(1)) AS t", Json::array(), false},
      {"many small rows", rows, Json::array({100000}), false},
      {"fewer small rows", rows, Json::array({50000}), true},
      {"several statements together", "SELECT zeroblob(300000) AS b; SELECT zeroblob(300000) AS b", Json::array(),
       false},
  };
  for (const auto& c : cases) {
    RunOutcome out;
    auto err = run_sql(db, c.query, c.values, Collect::text, &out, kLimit);
    if (c.ok) {
      EXPECT_EQ(err, std::nullopt) << c.what;
      EXPECT_LE(out.rows_text.size(), kLimit) << c.what;
      EXPECT_TRUE(Json::accept(out.rows_text)) << c.what;
    } else {
      EXPECT_EQ(err, "the answer is larger than 1 MiB") << c.what;
      EXPECT_LE(out.rows_text.size(), kLimit) << c.what;
    }
  }
  // Rows built as JSON are held to the same limit.
  RunOutcome built;
  EXPECT_EQ(run_sql(db, "SELECT zeroblob(600000) AS b", Json::array(), Collect::json, &built, kLimit),
            "the answer is larger than 1 MiB");
  EXPECT_EQ(run_sql(db, rows, Json::array({200000}), Collect::json, &built, kLimit), "the answer is larger than 1 MiB");
  EXPECT_EQ(answer_too_large_error(kMaxAnswerBytes), "the answer is larger than 256 MiB");
}

}  // namespace
}  // namespace tavrune::shell::sql
