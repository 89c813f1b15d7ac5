// The SQL facility: binding, conversion to JSON, ordering on one connection,
// addresses, and the page's road through the shell.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "shell/app.h"
#include "shell/backend.h"
#include "shell/sql/migration.h"
#include "shell/sql/sql_facility.h"
#include "shell/sql/statements.h"
#include "sql_test_support.h"

namespace {

using tavrune::shell::Json;
using tavrune::shell::SqlFacility;
using tavrune::shell::SqlMigration;
using namespace tavrune::testing_support;

std::unique_ptr<SqlFacility> plain_facility(SqlFacility::MigrationMap m = {}) {
  return std::make_unique<SqlFacility>(std::move(m), [] { return tavrune::platform::app_data_dir(); });
}

class SqlFacilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = plain_facility();
    auto r = load(*f, db);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.value(), db);
  }
  void TearDown() override { f->shutdown(); }

  TempDataHome home;
  std::unique_ptr<SqlFacility> f;
  const std::string db = "sqlite:test.db";
};

struct BindCase {
  const char* json;      // the value as the page sends it
  const char* type;      // what the engine stores
  const char* readback;  // the value read back, as JSON text
};

TEST_F(SqlFacilityTest, ValuesBindByKindAndReadBackTyped) {
  const BindCase cases[] = {
      {"null", "null", "null"},
      {"true", "integer", "1"},
      {"false", "integer", "0"},
      {"42", "integer", "42"},
      {"-7", "integer", "-7"},
      {"5.0", "integer", "5"},  // whole numbers bind as integers
      {"1e3", "integer", "1000"},
      {"2.5", "real", "2.5"},
      {"-0.125", "real", "-0.125"},
      {"9223372036854775807", "integer", "9223372036854775807"},
      {"18446744073709551615", "real", "1.8446744073709552e+19"},
      {"1e300", "real", "1e+300"},
      {"\"caf\xC3\xA9\"", "text", "\"caf\xC3\xA9\""},
      {"\"\"", "text", "\"\""},
      {"[1,\"a\"]", "text", "\"[1,\\\"a\\\"]\""},
      {"{\"k\":1}", "text", "\"{\\\"k\\\":1}\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = select(*f, db, "SELECT typeof($1) AS t, $1 AS v", Json::array({Json::parse(c.json)}));
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.value().size(), 1u);
    EXPECT_EQ(r.value()[0]["t"], c.type);
    EXPECT_EQ(r.value()[0]["v"].dump(), c.readback);
  }
}

TEST_F(SqlFacilityTest, PlaceholdersBindByTheirNumber) {
  auto r = select(*f, db, "SELECT $2 AS b, $1 AS a, $2 || $1 AS ba", Json::array({"x", "y"}));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().dump(), R"([{"b":"y","a":"x","ba":"yx"}])");

  // Values beyond the placeholders are not used; a placeholder without a value is an error.
  EXPECT_TRUE(select(*f, db, "SELECT $1 AS a", Json::array({1, 2})).ok());
  auto missing = select(*f, db, "SELECT $1 AS a, $3 AS c", Json::array({1, 2}));
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "no value for placeholder $3: 2 values were given");
  EXPECT_EQ(select(*f, db, "SELECT $name AS a", Json::array({1})).error(),
            "unsupported placeholder $name: values are bound to $1, $2, ...");
}

TEST_F(SqlFacilityTest, RowsKeepColumnOrderAndStoredTypes) {
  ASSERT_TRUE(
      execute(*f, db, "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, zeta TEXT, amount REAL, raw BLOB)").ok());
  ASSERT_TRUE(
      execute(*f, db, "INSERT INTO t (zeta, amount, raw) VALUES ($1, $2, x'00ff10')", Json::array({"z", 3})).ok());
  auto r = select(*f, db, "SELECT raw, amount, zeta, id, NULL AS absent FROM t");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().dump(), R"([{"raw":[0,255,16],"amount":3.0,"zeta":"z","id":1,"absent":null}])");
  auto empty = select(*f, db, "SELECT * FROM t WHERE id = $1", Json::array({99}));
  EXPECT_EQ(empty.value(), Json::array());
}

TEST_F(SqlFacilityTest, InvalidUtf8TextNeverBreaksTheAnswer) {
  ASSERT_TRUE(execute(*f, db, "CREATE TABLE t (v TEXT)").ok());
  // "a", a lone continuation byte, a truncated sequence, an overlong form, "z".
  ASSERT_TRUE(execute(*f, db, "INSERT INTO t VALUES (CAST(x'6180c3c0af7a' AS TEXT))").ok());
  auto r = select(*f, db, "SELECT v, v AS \"col\xff\" FROM t");
  ASSERT_TRUE(r.ok()) << r.error();
  std::string text;
  ASSERT_NO_THROW(text = r.value().dump());
  EXPECT_EQ(r.value()[0]["v"], "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_TRUE(r.value()[0].contains("col\xEF\xBF\xBD"));
}

TEST_F(SqlFacilityTest, ExecuteReportsRowsAffectedAndLastInsertId) {
  auto created = execute(*f, db, "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER)");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value().dump(), R"({"rowsAffected":0,"lastInsertId":0})");
  auto ins = execute(*f, db, "INSERT INTO t (n) VALUES ($1), ($2), ($3)", Json::array({1, 2, 3}));
  EXPECT_EQ(ins.value().dump(), R"({"rowsAffected":3,"lastInsertId":3})");
  auto upd = execute(*f, db, "UPDATE t SET n = n + 1 WHERE n >= $1", Json::array({2}));
  EXPECT_EQ(upd.value()["rowsAffected"], 2);
  auto none = execute(*f, db, "UPDATE t SET n = 0 WHERE id = 999");
  EXPECT_EQ(none.value()["rowsAffected"], 0);
  // Several statements in one text all run.
  auto both = execute(*f, db, "DELETE FROM t WHERE id = 1; DELETE FROM t WHERE id = 2;");
  EXPECT_EQ(both.value()["rowsAffected"], 2);
}

struct RefusedCase {
  const char* label;
  std::string query;
  Json values;
  const char* error;  // the engine's own answer
};

TEST_F(SqlFacilityTest, StatementsReachingPastTheDatabaseAreRefused) {
  const std::string outside = home.root() + "/outside.db";
  const RefusedCase cases[] = {
      {"tokenizer, literal", "SELECT hex(fts3_tokenizer('simple'))", Json::array(),
       "error returned from database: (code: 1) not authorized to use function: fts3_tokenizer"},
      {"tokenizer, bound", "SELECT hex(fts3_tokenizer($1))", Json::array({"simple"}),
       "error returned from database: (code: 1) not authorized to use function: fts3_tokenizer"},
      {"tokenizer, registering", "SELECT fts3_tokenizer($1, x'0000000000000000')", Json::array({"evil"}),
       "error returned from database: (code: 1) not authorized to use function: fts3_tokenizer"},
      {"tokenizer, any case", "SELECT FTS3_Tokenizer('simple')", Json::array(),
       "error returned from database: (code: 1) not authorized to use function: FTS3_Tokenizer"},
      {"attach", "ATTACH DATABASE '" + outside + "' AS x", Json::array(),
       "error returned from database: (code: 23) not authorized"},
      {"attach, bound", "ATTACH DATABASE $1 AS x", Json::array({outside}),
       "error returned from database: (code: 23) not authorized"},
      {"attach in memory", "ATTACH DATABASE ':memory:' AS x", Json::array(),
       "error returned from database: (code: 23) not authorized"},
      {"detach", "DETACH DATABASE temp", Json::array(), "error returned from database: (code: 23) not authorized"},
      {"vacuum into", "VACUUM INTO '" + outside + "'", Json::array(),
       "error returned from database: (code: 23) authorization denied"},
      {"vacuum main into", "VACUUM main INTO $1", Json::array({outside}),
       "error returned from database: (code: 23) authorization denied"},
      {"load_extension", "SELECT load_extension('/tmp/nothing.so')", Json::array(),
       "error returned from database: (code: 1) not authorized"},
      {"temporary files' folder", "PRAGMA temp_store_directory = '" + home.root() + "'", Json::array(),
       "error returned from database: (code: 23) not authorized"},
      {"temporary files' folder, any case", "pragma Temp_Store_Directory = '" + home.root() + "'", Json::array(),
       "error returned from database: (code: 23) not authorized"},
      {"temporary files' folder, read", "PRAGMA temp_store_directory", Json::array(),
       "error returned from database: (code: 23) not authorized"},
      {"data files' folder", "PRAGMA data_store_directory = '" + home.root() + "'", Json::array(),
       "error returned from database: (code: 23) not authorized"},
      {"data files' folder, schema named", "PRAGMA main.data_store_directory = '" + home.root() + "'", Json::array(),
       "error returned from database: (code: 23) not authorized"},
  };
  char* const temp_folder_before = sqlite3_temp_directory;
  char* const data_folder_before = sqlite3_data_directory;
  ASSERT_TRUE(execute(*f, db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)").ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = execute(*f, db, c.query, c.values);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_FALSE(std::filesystem::exists(outside));
  }
  // SQLite's process-wide folders were not touched.
  EXPECT_EQ(sqlite3_temp_directory, temp_folder_before);
  EXPECT_EQ(sqlite3_data_directory, data_folder_before);
  // The connection goes on serving ordinary statements.
  EXPECT_EQ(select(*f, db, "SELECT count(*) AS n FROM t").value().dump(), R"([{"n":0}])");
}

TEST_F(SqlFacilityTest, OrdinaryStatementsRunUnderTheGuards) {
  const char* statements[] = {
      "PRAGMA foreign_keys = ON",
      "PRAGMA busy_timeout = 5000",
      "CREATE TABLE p (id INTEGER PRIMARY KEY, v TEXT)",
      "CREATE TABLE c (id INTEGER PRIMARY KEY, pid INTEGER REFERENCES p(id) ON DELETE CASCADE)",
      "CREATE INDEX c_pid ON c (pid)",
      "CREATE TRIGGER p_guard BEFORE DELETE ON p WHEN old.v = 'keep' BEGIN SELECT RAISE(ABORT, 'kept'); END",
      "BEGIN",
      "INSERT INTO p (v) VALUES ('a')",
      "INSERT INTO c (pid) VALUES (1)",
      "SAVEPOINT s",
      "UPDATE p SET v = 'b'",
      "RELEASE s",
      "COMMIT",
      "CREATE TEMP TABLE scratch (x)",
      "DROP TABLE scratch",
      "ALTER TABLE p ADD COLUMN note TEXT DEFAULT ''",
      "DROP TRIGGER p_guard",
      "VACUUM",
      "ANALYZE",
  };
  for (const char* q : statements) {
    auto r = execute(*f, db, q);
    EXPECT_TRUE(r.ok()) << q << ": " << r.error();
  }
  auto cols = select(*f, db, "SELECT name FROM pragma_table_info('p')");
  EXPECT_EQ(cols.value().dump(), R"([{"name":"id"},{"name":"v"},{"name":"note"}])");
  auto info = select(*f, db, "PRAGMA table_info(c)");
  EXPECT_EQ(info.value().size(), 2u);
  auto fk = select(*f, db, "PRAGMA foreign_keys");
  EXPECT_EQ(fk.value().dump(), R"([{"foreign_keys":1}])");
  auto funcs = select(*f, db, "SELECT upper(v) AS u, length(v) AS n, json_object('k', v) AS j FROM p");
  EXPECT_EQ(funcs.value().dump(), R"([{"u":"B","n":1,"j":"{\"k\":\"b\"}"}])");
}

TEST_F(SqlFacilityTest, SeparateCallsFormOneTransaction) {
  ASSERT_TRUE(execute(*f, db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)").ok());
  // Sent back to back without waiting: the queue keeps their order.
  std::vector<std::future<tavrune::shell::SqlResult>> answers;
  auto send = [&](const std::string& q, Json values) {
    auto p = std::make_shared<std::promise<tavrune::shell::SqlResult>>();
    answers.push_back(p->get_future());
    f->execute(db, q, std::move(values), [p](tavrune::shell::SqlResult r) { p->set_value(std::move(r)); });
  };
  send("BEGIN", Json::array());
  send("INSERT INTO t (id, v) VALUES ($1, $2)", Json::array({4, "a"}));
  send("INSERT INTO t (id, v) VALUES ($1, $2)", Json::array({7, "b"}));
  send("ROLLBACK", Json::array());
  for (auto& a : answers) EXPECT_TRUE(a.get().ok());
  EXPECT_EQ(select(*f, db, "SELECT * FROM t").value(), Json::array());

  // A failing statement inside the transaction leaves it to the caller to roll back.
  ASSERT_TRUE(execute(*f, db, "BEGIN").ok());
  ASSERT_TRUE(execute(*f, db, "INSERT INTO t (id, v) VALUES (1, 'a')").ok());
  auto dup = execute(*f, db, "INSERT INTO t (id, v) VALUES (1, 'b')");
  EXPECT_EQ(dup.error(), "error returned from database: (code: 1555) UNIQUE constraint failed: t.id");
  ASSERT_TRUE(execute(*f, db, "ROLLBACK").ok());
  EXPECT_EQ(select(*f, db, "SELECT count(*) AS n FROM t").value()[0]["n"], 0);
}

// Calls sent from two threads, some awaited and some not, with pauses
// shorter and longer than the worker stays awake: every call is answered
// (none waits for a wake-up that never comes) and each thread's calls run in
// the order it sent them.
TEST_F(SqlFacilityTest, CallsFromSeveralThreadsAreAllAnsweredInTheirOrder) {
  ASSERT_TRUE(execute(*f, db, "CREATE TABLE t (id INTEGER PRIMARY KEY, sender INTEGER, n INTEGER)").ok());
  constexpr int kCalls = 600;
  auto sender = [&](int who) {
    std::vector<std::future<tavrune::shell::SqlResult>> pending;
    for (int i = 0; i < kCalls; ++i) {
      auto p = std::make_shared<std::promise<tavrune::shell::SqlResult>>();
      pending.push_back(p->get_future());
      f->execute(db, "INSERT INTO t (sender, n) VALUES ($1, $2)", Json::array({who, i}),
                 [p](tavrune::shell::SqlResult r) { p->set_value(std::move(r)); });
      if (i % 3 == 0 && pending.back().wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
      if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
      else if (i % 13 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    for (auto& a : pending) {
      if (a.wait_for(std::chrono::seconds(10)) != std::future_status::ready || !a.get().ok()) return false;
    }
    return true;
  };
  auto first = std::async(std::launch::async, sender, 1);
  auto second = std::async(std::launch::async, sender, 2);
  ASSERT_TRUE(first.get());
  ASSERT_TRUE(second.get());
  for (int who : {1, 2}) {
    auto rows = select(*f, db, "SELECT n FROM t WHERE sender = $1 ORDER BY id", Json::array({who}));
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows.value().size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(rows.value()[i]["n"], i) << "sender " << who;
  }
}

TEST_F(SqlFacilityTest, EngineErrorsReachTheCallerAsPlainText) {
  ASSERT_TRUE(
      execute(*f, db, "CREATE TABLE p (id INTEGER PRIMARY KEY); CREATE TABLE c (pid INTEGER REFERENCES p(id))").ok());
  EXPECT_EQ(execute(*f, db, "INSERT INTO c (pid) VALUES (5)").error(),
            "error returned from database: (code: 787) FOREIGN KEY constraint failed");
  EXPECT_EQ(select(*f, db, "SELECT nope FROM p").error(),
            "error returned from database: (code: 1) no such column: nope");
  EXPECT_EQ(execute(*f, db, "INSERT INTO missing VALUES (1)").error(),
            "error returned from database: (code: 1) no such table: missing");
}

TEST_F(SqlFacilityTest, LoadingAgainReusesTheConnection) {
  // A temporary table lives only on its own connection.
  ASSERT_TRUE(execute(*f, db, "CREATE TEMP TABLE mine (v)").ok());
  auto again = load(*f, db);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE(select(*f, db, "SELECT * FROM mine").ok());

  auto closed = await_sql([&](tavrune::shell::SqlCallback cb) { f->close(db, std::move(cb)); });
  EXPECT_TRUE(closed.ok());
  EXPECT_EQ(select(*f, db, "SELECT 1").error(), "database sqlite:test.db is not loaded");
  EXPECT_EQ(await_sql([&](tavrune::shell::SqlCallback cb) { f->close(db, std::move(cb)); }).error(),
            "database sqlite:test.db is not loaded");
  ASSERT_TRUE(load(*f, db).ok());
  EXPECT_FALSE(select(*f, db, "SELECT * FROM mine").ok());  // a new connection
}

TEST(SqlFacilityAddress, OnlyBareFileNamesInTheDataFolder) {
  TempDataHome home;
  auto f = plain_facility();
  const char* refused[] = {"ormatis.db", "sqlite:",  "sqlite:../escape.db", "sqlite:a/b.db",      "sqlite:/tmp/x.db",
                           "sqlite:..",  "sqlite:.", "sqlite:a\\b.db",      "postgres:ormatis.db"};
  for (const char* address : refused) {
    SCOPED_TRACE(address);
    ::testing::internal::CaptureStderr();
    auto r = load(*f, address);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("invalid database address " + std::string(address)), std::string::npos);
    EXPECT_EQ(err, "[sql] load " + std::string(address) + " failed: " + r.error() + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(home.root() + "/data"));
  EXPECT_FALSE(std::filesystem::exists(home.root() + "/escape.db"));

  // The folder is created on the first load, private to the user.
  ASSERT_TRUE(load(*f, "sqlite:shop.db").ok());
  EXPECT_TRUE(std::filesystem::exists(home.db_path("shop.db")));
  auto perms = std::filesystem::status(home.app_dir()).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  f->shutdown();
}

TEST(SqlFacilityLimits, AtMostEightDatabasesAreLoadedAtOnce) {
  TempDataHome home;
  auto f = plain_facility();
  ASSERT_EQ(SqlFacility::kMaxOpenDatabases, 8u);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(load(*f, "sqlite:db" + std::to_string(i) + ".db").ok()) << i;
  EXPECT_TRUE(load(*f, "sqlite:db3.db").ok());  // loading one again takes no new place

  ::testing::internal::CaptureStderr();
  auto refused = load(*f, "sqlite:ormatis.db");
  std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "cannot load sqlite:ormatis.db: 8 databases are loaded already, the most at once; close one first");
  EXPECT_EQ(log, "[sql] load sqlite:ormatis.db failed: " + refused.error() + "\n");
  EXPECT_FALSE(std::filesystem::exists(home.db_path()));
  EXPECT_EQ(select(*f, "sqlite:ormatis.db", "SELECT 1").error(), "database sqlite:ormatis.db is not loaded");

  // Closing one frees its place; the others go on serving.
  ASSERT_TRUE(await_sql([&](tavrune::shell::SqlCallback cb) { f->close("sqlite:db0.db", std::move(cb)); }).ok());
  ASSERT_TRUE(load(*f, "sqlite:ormatis.db").ok());
  EXPECT_TRUE(select(*f, "sqlite:ormatis.db", "SELECT 1").ok());
  EXPECT_TRUE(select(*f, "sqlite:db7.db", "SELECT 1").ok());
  EXPECT_FALSE(load(*f, "sqlite:db0.db").ok());
  f->shutdown();
}

unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(SqlFacilityFiles, NewDatabaseAndItsJournalAreOwnerOnly) {
  TempDataHome home;
  const mode_t old_mask = ::umask(022);  // the usual mask, which leaves 0644 files readable by all
  auto f = plain_facility();
  const std::string db = "sqlite:ormatis.db";
  ASSERT_TRUE(load(*f, db).ok());
  EXPECT_EQ(mode_of(home.app_dir()), 0700u);
  EXPECT_EQ(mode_of(home.db_path()), 0600u);
  ASSERT_TRUE(execute(*f, db, "CREATE TABLE t (v)").ok());
  ASSERT_TRUE(execute(*f, db, "BEGIN").ok());
  ASSERT_TRUE(execute(*f, db, "INSERT INTO t VALUES (1)").ok());
  EXPECT_EQ(mode_of(home.db_path() + "-journal"), 0600u);  // open while the transaction is
  ASSERT_TRUE(execute(*f, db, "COMMIT").ok());
  f->shutdown();
  ::umask(old_mask);
}

TEST(SqlFacilityAddress, UnresolvableDataFolderFailsTheLoad) {
  SqlFacility f({}, [] { return std::optional<std::string>(); });
  ::testing::internal::CaptureStderr();
  auto r = load(f, "sqlite:x.db");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.error(), "cannot open sqlite:x.db: the application data folder cannot be resolved");
}

TEST(SqlMigrations, FailedMigrationLeavesNothingBehind) {
  TempDataHome home;
  std::vector<SqlMigration> list = {
      {1, "first", "CREATE TABLE a (x);", tavrune::shell::MigrationKind::Up},
      {2, "broken", "CREATE TABLE b (x);\nCREATE TABLE a (x);", tavrune::shell::MigrationKind::Up},
  };
  auto f = plain_facility({{"sqlite:m.db", list}});
  ::testing::internal::CaptureStderr();
  auto r = load(*f, "sqlite:m.db");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.error(), "while executing migration 2: error returned from database: (code: 1) table a already exists");
  EXPECT_EQ(select(*f, "sqlite:m.db", "SELECT 1").error(), "database sqlite:m.db is not loaded");
  f->shutdown();
  RawDb raw(home.db_path("m.db"));
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'b'"), "0");
  EXPECT_EQ(raw.column("SELECT version FROM _shell_migrations"), std::vector<std::string>{"1"});
  EXPECT_EQ(raw.column("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk || ' ' || "
                       "coalesce(dflt_value, '-') FROM pragma_table_info('_shell_migrations')"),
            (std::vector<std::string>{"version BIGINT 0 1 -", "description TEXT 1 0 -",
                                      "installed_on TIMESTAMP 1 0 CURRENT_TIMESTAMP", "success BOOLEAN 1 0 -",
                                      "checksum BLOB 1 0 -", "execution_time BIGINT 1 0 -"}));
}

TEST(SqlMigrations, ChecksumCoversEveryByte) {
  TempDataHome home;
  std::vector<SqlMigration> list = {{1, "one", "CREATE TABLE a (x);", tavrune::shell::MigrationKind::Up}};
  {
    auto f = plain_facility({{"sqlite:m.db", list}});
    ASSERT_TRUE(load(*f, "sqlite:m.db").ok());
  }
  list[0].sql += "\n";  // only white space differs
  auto f = plain_facility({{"sqlite:m.db", list}});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(load(*f, "sqlite:m.db").error(), "migration 1 was previously applied but has been modified");
  ::testing::internal::GetCapturedStderr();
}

// --- the page's road: App routing with a minimal backend ---

class FakeBackend : public tavrune::shell::Backend {
 public:
  int run(tavrune::shell::App&) override { return 0; }
  void post(std::function<void()> fn) override { fn(); }
  void deliver_event(const std::string&, const Json&) override {}
  void destroy_window(const std::string&) override {}
  void show_file_dialog(tavrune::shell::FileDialogKind, const tavrune::shell::FileDialogOptions&,
                        tavrune::shell::Resolver) override {}
  void show_message_dialog(const tavrune::shell::MessageDialogOptions&, tavrune::shell::Resolver) override {}
  std::optional<std::string> open_url(const std::string&) override { return std::nullopt; }
  std::string own_origin() const override { return "app://localhost"; }
};

class SqlThroughShell : public ::testing::Test {
 protected:
  void SetUp() override {
    tavrune::shell::AppConfig config;
    tavrune::shell::WindowConfig w;
    w.label = "main";
    config.windows.push_back(w);
    config.page_script_order = {"sql"};
    config.grant = tavrune::shell::Grant({"main"}, {"sql|load", "sql|select", "sql|execute", "sql|close", "sql|drop"});
    tavrune::shell::Builder b;
    b.plugin(plain_facility());
    app = b.build(std::move(config), backend);
    app->on_ready();
    ASSERT_TRUE(app->is_set_up());
  }
  void TearDown() override { app->shutdown(); }

  // Sends one page call and waits for its envelope.
  Json call(const std::string& name, Json args, const std::string& page = {}) {
    auto p = std::make_shared<std::promise<Json>>();
    auto fut = p->get_future();
    tavrune::shell::Call c;
    c.window = "main";
    c.page = page;
    c.origin = "app://localhost";
    c.name = name;
    c.payload = tavrune::shell::Payload::of(std::move(args));
    c.reply = tavrune::shell::Resolver([p](std::string env) { p->set_value(Json::parse(env)); });
    app->handle_call(std::move(c));
    return fut.get();
  }

  TempDataHome home;
  FakeBackend backend;
  std::unique_ptr<tavrune::shell::App> app;
};

// A huge value asked for by the page is refused before it is produced: the
// process stays small.
TEST_F(SqlThroughShell, AnAnswerOver256MiBIsRefusedBeforeItIsBuilt) {
  auto peak_kib = [] {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long peak_before = peak_kib();
  const Json db = "sqlite:page.db";
  ASSERT_EQ(call("plugin:sql|load", {{"db", db}})["ok"], true);
  const char* too_large[] = {
      "SELECT zeroblob(500000000) AS b",
      "SELECT 1 AS a UNION ALL SELECT zeroblob(500000000)",
  };
  for (const char* q : too_large) {
    EXPECT_EQ(call("plugin:sql|select", {{"db", db}, {"query", q}}).dump(),
              R"({"ok":false,"error":"the answer is larger than 256 MiB"})")
        << q;
  }
  EXPECT_LT(peak_kib() - peak_before, 100L * 1024) << "growth of the peak resident size, in KiB";
  // Written, such a value is refused by the engine with its own words.
  EXPECT_EQ(call("plugin:sql|execute",
                 {{"db", db}, {"query", "CREATE TABLE big (b); INSERT INTO big VALUES (zeroblob(500000000))"}})
                .dump(),
            R"({"ok":false,"error":"error returned from database: (code: 18) string or blob too big"})");
  EXPECT_EQ(call("plugin:sql|select", {{"db", db}, {"query", "SELECT count(*) AS n FROM big"}}).dump(),
            R"({"ok":true,"value":[{"n":0}]})");
}

TEST_F(SqlThroughShell, PageCallsAnswerWithEnvelopes) {
  EXPECT_EQ(call("plugin:sql|load", {{"db", "sqlite:page.db"}}).dump(), R"({"ok":true,"value":"sqlite:page.db"})");
  EXPECT_EQ(call("plugin:sql|execute", {{"db", "sqlite:page.db"}, {"query", "CREATE TABLE t (a, b)"}})["ok"], true);
  EXPECT_EQ(call("plugin:sql|execute",
                 {{"db", "sqlite:page.db"}, {"query", "INSERT INTO t VALUES ($1, $2)"}, {"values", {1, "x"}}})
                .dump(),
            R"({"ok":true,"value":{"rowsAffected":1,"lastInsertId":1}})");
  EXPECT_EQ(call("plugin:sql|execute", {{"db", "sqlite:page.db"},
                                        {"query", "INSERT INTO t (rowid, a, b) VALUES ($1, 2, 'y'), (-$1, 3, 'z')"},
                                        {"values", {9007199254740993}}})
                .dump(),
            R"({"ok":true,"value":{"rowsAffected":2,"lastInsertId":-9007199254740993}})");
  EXPECT_EQ(call("plugin:sql|execute", {{"db", "sqlite:page.db"}, {"query", "DELETE FROM t WHERE a > 1"}}).dump(),
            R"({"ok":true,"value":{"rowsAffected":2,"lastInsertId":-9007199254740993}})");
  EXPECT_EQ(call("plugin:sql|select", {{"db", "sqlite:page.db"}, {"query", "SELECT b, a FROM t"}, {"values", nullptr}})
                .dump(),
            R"({"ok":true,"value":[{"b":"x","a":1}]})");
  EXPECT_EQ(call("plugin:sql|select", {{"db", "sqlite:page.db"}, {"query", "SELECT * FROM nope"}}).dump(),
            R"({"ok":false,"error":"error returned from database: (code: 1) no such table: nope"})");
  EXPECT_EQ(call("plugin:sql|close", {{"db", "sqlite:page.db"}}).dump(), R"({"ok":true,"value":true})");
}

// A page that goes away between BEGIN and COMMIT (a reload, a crash of the
// web process, a bridge page closed) must not leave its transaction on the
// shared connection: the next page's unit would fail to begin, and its plain
// writes would join a transaction nobody commits. The reset ends that page's
// transaction, and only that page's: the bridge serves several pages at once.
TEST_F(SqlThroughShell, APageResetRollsBackTheTransactionThatPageLeftOpen) {
  struct Case {
    const char* label;
    const char* opener;  // the page that begins the transaction
    const char* reset;   // the page whose life ends ("" for the window's whole page)
    bool rolled_back;
  };
  const Case cases[] = {
      {"the window's page is replaced", "", "", true},
      {"one of the bridge's pages goes", "p1", "p1", true},
      {"another live page goes", "p1", "p2", false},
      {"the window itself goes", "p1", "", true},
  };
  const std::string db = "sqlite:page.db";
  auto exec = [&](const std::string& q, const std::string& page, Json values = Json::array()) {
    return call("plugin:sql|execute", {{"db", db}, {"query", q}, {"values", values}}, page);
  };
  ASSERT_EQ(call("plugin:sql|load", {{"db", db}})["ok"], true);
  ASSERT_EQ(exec("CREATE TABLE t (v TEXT)", "")["ok"], true);

  std::vector<std::string> on_disk;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string left = std::string("left by ") + c.label;
    ASSERT_EQ(exec("BEGIN", c.opener)["ok"], true);
    ASSERT_EQ(exec("INSERT INTO t VALUES ($1)", c.opener, Json::array({left}))["ok"], true);

    ::testing::internal::CaptureStderr();
    app->page_reset("main", c.reset);
    // Queued behind whatever the reset does to the connection.
    EXPECT_EQ(call("plugin:sql|select", {{"db", db}, {"query", "SELECT 1 AS one"}}, "p3")["ok"], true);
    std::string log = ::testing::internal::GetCapturedStderr();

    if (c.rolled_back) {
      EXPECT_EQ(log, "[sql] a page of window main went away inside a transaction on " + db + ": rolled back\n");
      // The next page's unit begins, commits, and stays.
      const std::string next = std::string("after ") + c.label;
      EXPECT_EQ(exec("BEGIN", "p4")["ok"], true);
      EXPECT_EQ(exec("INSERT INTO t VALUES ($1)", "p4", Json::array({next}))["ok"], true);
      EXPECT_EQ(exec("COMMIT", "p4")["ok"], true);
      on_disk.push_back(next);
    } else {
      EXPECT_EQ(log, "");
      // The live page's transaction is whole: it commits what it wrote.
      EXPECT_EQ(exec("COMMIT", c.opener)["ok"], true);
      on_disk.push_back(left);
    }
  }
  // A reset with no transaction open does nothing and says nothing.
  ::testing::internal::CaptureStderr();
  app->page_reset("main");
  EXPECT_EQ(call("plugin:sql|select", {{"db", db}, {"query", "SELECT 1 AS one"}})["ok"], true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  app->shutdown();
  RawDb raw(home.db_path("page.db"));
  EXPECT_EQ(raw.column("SELECT v FROM t ORDER BY rowid"), on_disk);
}

TEST_F(SqlThroughShell, MalformedArgumentsAreRefusedBeforeRunning) {
  EXPECT_EQ(call("plugin:sql|load", Json::object())["error"],
            "invalid args `db` for command `load`: command load missing required key db");
  EXPECT_EQ(call("plugin:sql|select", {{"db", "sqlite:page.db"}})["error"],
            "invalid args `query` for command `select`: command select missing required key query");
  EXPECT_EQ(call("plugin:sql|execute", {{"db", "sqlite:page.db"}, {"query", "SELECT 1"}, {"values", "x"}})["error"],
            "invalid args `values` for command `execute`: invalid type: string \"x\", expected a sequence");
  EXPECT_EQ(call("plugin:sql|drop", {{"db", "sqlite:page.db"}})["error"], "sql.drop is not supported by this shell");
}

TEST_F(SqlThroughShell, PageScriptAttachesToTheShellObject) {
  auto scripts = app->page_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  const std::string& s = scripts[1];
  EXPECT_NE(s.find("var shell = window.__SHELL__;\n  if (!shell) return;"), std::string::npos);
  for (const char* op : {"'load'", "'select'", "'execute'", "'close'"}) EXPECT_NE(s.find(op), std::string::npos);
}

}  // namespace
