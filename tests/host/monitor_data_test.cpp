// The consultation data endpoints over a shop database built from the
// program's own migrations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "monitor/consultation_data.h"
#include "monitor/data_answers.h"
#include "monitor/json_text.h"
#include "store/migrations.h"
#include "store/schema.h"
#include "thread_ids.h"

namespace tavrune::monitor {
namespace {

namespace sql = shell::sql;

// One answer, asked as the service asks it and waited for.
Result<DataAnswers::Text> read(DataAnswers& answers, DataRequest request) {
  std::promise<Result<DataAnswers::Text>> promise;
  auto answer = promise.get_future();
  answers.ask(std::move(request), DataAnswers::Clock::now() + DataAnswers::kBusyWait,
              [&promise](std::optional<Result<DataAnswers::Text>> r) {
                promise.set_value(r ? std::move(*r) : Result<DataAnswers::Text>(Error{"dropped"}));
              });
  return answer.get();
}

std::string text(const Result<DataAnswers::Text>& r) { return r.ok() ? std::string(r->view) : "error: " + r.error(); }

std::string rows(DataAnswers& answers, const std::string& name, std::optional<std::int64_t> id = std::nullopt) {
  return text(read(answers, DataRequest{DataRequest::Kind::Table, name, id}));
}

std::string overview(DataAnswers& answers) { return text(read(answers, DataRequest{})); }

class Shop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrune-monitor-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    path_ = dir_ + "/ormatis.db";
    auto db = sql::Database::open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok()) << db.error();
    db_ = std::move(db).value();
    for (const auto& m : store::schema_migrations()) ASSERT_EQ(db_.exec(m.sql), std::nullopt) << m.description;
  }
  void TearDown() override {
    db_.close();
    std::filesystem::remove_all(dir_);
  }
  void exec(const std::string& text) { ASSERT_EQ(db_.exec(text), std::nullopt) << text; }
  // The rows or the overview as read by answers that keep nothing yet.
  std::string fresh_rows(const std::string& name, std::optional<std::int64_t> id = std::nullopt) {
    DataAnswers once(path_);
    return rows(once, name, id);
  }
  std::string fresh_overview() {
    DataAnswers once(path_);
    return overview(once);
  }

  std::string dir_, path_;
  sql::Database db_;
};

TEST_F(Shop, TablesListsTheReadableOnesInOrder) {
  Value t = tables_response();
  ASSERT_EQ(t["tables"].size(), 25u);
  EXPECT_EQ(t["tables"].front(), "inventory_items");
  EXPECT_EQ(t["tables"].back(), "company_info");
  EXPECT_TRUE(to_json_text(t).starts_with(R"({"readOnly":true,"tables":["inventory_items","suppliers",)"));
  // Every schema table but the credentials and the bookkeeping is readable.
  for (auto table : store::kSchemaTables) {
    bool listed = std::find(kReadableTables.begin(), kReadableTables.end(), table) != kReadableTables.end();
    EXPECT_EQ(listed, table != "auth_settings" && table != "app_meta") << table;
  }
}

TEST_F(Shop, RefusedNamesOpenNoDatabase) {
  // The path names no file at all: a name that reached the database would
  // answer "open db: ..." instead.
  const std::string missing = dir_ + "/absent.db";
  DataAnswers answers(missing);
  const std::string names[] = {
      "auth_settings", "app_meta", "Clients", "clients ", "", "clients\"", std::string("clients\0", 8),
      "sqlite_master"};
  for (const auto& name : names) {
    EXPECT_EQ(rows(answers, name), "error: unknown entity: " + name) << name;
    EXPECT_EQ(rows(answers, name, 1), "error: unknown entity: " + name) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::string open = "error: open db: unable to open database file: " + missing;
  EXPECT_EQ(rows(answers, "clients"), open);
  EXPECT_EQ(overview(answers), open);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Shop, EveryStorageClassInSortedRows) {
  exec(
      "INSERT INTO clients (id, name, address, total_amount, paid_amount, phone, email) VALUES "
      "(1, 'Ali', NULL, 12.0, 3, x'00ff', CAST(x'61ff62' AS TEXT))");
  EXPECT_EQ(fresh_rows("clients", 1),
            "[{\"added_date\":null,\"address\":null,\"cash_date\":null,\"email\":\"a\xEF\xBF\xBD"
            "b\",\"id\":1,\"name\":\"Ali\",\"paid_amount\":3.0,\"paid_date\":null,\"payment_method\":null,"
            "\"phone\":null,\"products\":null,\"total_amount\":12.0}]");
  // paid_amount is REAL, so the 3 is stored as a real; the blob is null.
  EXPECT_EQ(fresh_rows("clients", 999999), "[]");
  EXPECT_EQ(fresh_rows("clients", INT64_MIN), "[]");
}

TEST_F(Shop, NewestThousandRowsHighestFirst) {
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
      "INSERT INTO clients (id, name) SELECT i, 'c' || i FROM n");
  const Value newest = Value::parse(fresh_rows("clients"), nullptr, false);
  ASSERT_TRUE(newest.is_array());
  ASSERT_EQ(newest.size(), 1000u);
  EXPECT_EQ(newest[0]["id"], 1500);
  EXPECT_EQ(newest[999]["id"], 501);
}

TEST_F(Shop, OverviewOfAnEmptyShop) {
  EXPECT_EQ(fresh_overview(),
            R"({"alertes":0,"bons_livraison":0,"cheques":0,"clients":0,"devis":0,"factures":0,"fournisseurs":0,)"
            R"("low_stock":[],"produits":0,"recent_invoices":[],"stock_value":0.0,"versements":0})");
}

TEST_F(Shop, OverviewFiguresAndLists) {
  exec(
      "INSERT INTO inventory_items (id, name, quantity, reorder_level, unit_price) VALUES "
      "(1, 'vis', 0, 0, 2.5), (2, 'clou', 10, 2, 1), (3, 'colle', 1, 5, NULL), (4, 'sans', NULL, 3, 4)");
  exec(
      "INSERT INTO invoices (id, invoice_number, issue_date, status, total_amount) VALUES "
      "(1, 'FA-2024-001', '2024-01-02', 'paid', 12), (2, NULL, NULL, NULL, NULL)");
  exec("INSERT INTO clients (name) VALUES ('a'), ('b')");
  EXPECT_EQ(fresh_overview(),
            R"({"alertes":0,"bons_livraison":0,"cheques":0,"clients":2,"devis":0,"factures":2,"fournisseurs":0,)"
            R"("low_stock":[{"id":1,"name":"vis","quantity":0.0,"reorder_level":0.0},)"
            R"({"id":3,"name":"colle","quantity":1.0,"reorder_level":5.0}],"produits":4,)"
            R"("recent_invoices":[{"id":2,"invoice_number":null,"issue_date":null,"status":null,"total_amount":null},)"
            R"({"id":1,"invoice_number":"FA-2024-001","issue_date":"2024-01-02","status":"paid","total_amount":12.0}],)"
            R"("stock_value":10.0,"versements":0})");
}

TEST_F(Shop, OverviewWithoutAlertsTableCountsZero) {
  exec("DROP TABLE stock_alerts");
  exec("INSERT INTO suppliers (name) VALUES ('s')");
  const std::string figures = fresh_overview();
  const Value r = Value::parse(figures, nullptr, false);
  ASSERT_TRUE(r.is_object()) << figures;
  EXPECT_EQ(r["alertes"], 0);
  EXPECT_EQ(r["fournisseurs"], 1);
}

TEST_F(Shop, OverviewValueOfTheWrongClassFailsTheWhole) {
  // A blob where the invoice number must be text: the overview fails
  // (answered 500), though its counts were computed.
  exec("INSERT INTO invoices (id, invoice_number) VALUES (1, x'3432')");
  const std::string failed = fresh_overview();
  EXPECT_TRUE(failed.starts_with("error: ")) << failed;
  EXPECT_NE(failed.find("invoice_number"), std::string::npos) << failed;
  exec("DELETE FROM invoices");
  exec("INSERT INTO inventory_items (id, name, quantity, reorder_level) VALUES (1, x'01', 0, 0)");
  EXPECT_TRUE(fresh_overview().starts_with("error: "));
}

TEST_F(Shop, MissingTableIsTheEnginesMessage) {
  exec("DROP TABLE company_info");
  EXPECT_EQ(fresh_rows("company_info"), "error: no such table: company_info");
}

TEST_F(Shop, ReadsNeverWrite) {
  exec("INSERT INTO clients (name) VALUES ('a')");
  auto before = std::filesystem::last_write_time(path_);
  ASSERT_TRUE(fresh_rows("clients").starts_with("[{"));
  ASSERT_TRUE(fresh_overview().starts_with("{"));
  EXPECT_EQ(std::filesystem::last_write_time(path_), before);
  auto db = open_readonly_db(path_);
  ASSERT_TRUE(db.ok());
  EXPECT_NE(db->exec("DELETE FROM clients"), std::nullopt);
}

TEST_F(Shop, KeptAnswersAreTheWrittenOnesUntilAnotherConnectionWrites) {
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
      "INSERT INTO clients (id, name, total_amount, email) SELECT i, 'c' || i, i * 0.5, 'caf\u00e9' FROM n");
  DataAnswers answers(path_);
  const DataRequest clients{DataRequest::Kind::Table, "clients", std::nullopt};
  auto first = read(answers, clients);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->view, fresh_rows("clients"));
  // Written straight from the rows, the text is what the answers' own JSON
  // writer makes of the same values.
  EXPECT_EQ(first->view, to_json_text(Value::parse(first->view)));
  EXPECT_EQ(read(answers, clients)->owner, first->owner);  // kept, not written again
  const std::string figures = overview(answers);
  EXPECT_EQ(figures, fresh_overview());

  // A change of the same size, committed by another connection, shows at once,
  // in every kept answer.
  exec("UPDATE clients SET name = 'd1500' WHERE id = 1500");
  auto after = rows(answers, "clients");
  EXPECT_TRUE(after.starts_with(
      R"([{"added_date":null,"address":null,"cash_date":null,"email":"café","id":1500,"name":"d1500",)"))
      << after.substr(0, 200);
  EXPECT_EQ(after, fresh_rows("clients"));
  exec("INSERT INTO clients (id, name) VALUES (1501, 'new')");
  EXPECT_EQ(rows(answers, "clients", 1501), fresh_rows("clients", 1501));
  EXPECT_NE(overview(answers), figures);
  EXPECT_EQ(overview(answers), fresh_overview());
  // Within a transaction nothing shows until it commits.
  exec("BEGIN");
  exec("DELETE FROM clients WHERE id > 10");
  EXPECT_EQ(rows(answers, "clients"), fresh_rows("clients"));
  exec("COMMIT");
  EXPECT_EQ(rows(answers, "clients"), fresh_rows("clients"));
  EXPECT_EQ(Value::parse(fresh_rows("clients")).size(), 10u);
}

TEST_F(Shop, KeptAnswersFollowAReplacedOrRemovedFile) {
  exec("INSERT INTO clients (id, name) VALUES (1, 'old')");
  DataAnswers answers(path_);
  EXPECT_NE(rows(answers, "clients").find("\"old\""), std::string::npos);
  db_.close();
  std::filesystem::remove(path_);
  EXPECT_EQ(rows(answers, "clients"), "error: open db: unable to open database file: " + path_);
  // A new shop at the same path.
  auto db = sql::Database::open(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(db.ok()) << db.error();
  db_ = std::move(db).value();
  for (const auto& m : store::schema_migrations()) ASSERT_EQ(db_.exec(m.sql), std::nullopt) << m.description;
  exec("INSERT INTO clients (id, name) VALUES (1, 'new')");
  auto now = rows(answers, "clients");
  EXPECT_NE(now.find("\"new\""), std::string::npos) << now;
  // Failures are not kept.
  exec("DROP TABLE company_info");
  EXPECT_EQ(rows(answers, "company_info"), "error: no such table: company_info");
  exec("CREATE TABLE company_info (id INTEGER PRIMARY KEY, name TEXT)");
  EXPECT_EQ(rows(answers, "company_info"), "[]");
  answers.release();
  EXPECT_NE(rows(answers, "clients").find("\"new\""), std::string::npos);
}

TEST_F(Shop, KeptAnswersAskedFromManyThreadsWhileTheShopChanges) {
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
      "INSERT INTO clients (id, name, total_amount) SELECT i, 'c' || i, i * 0.25 FROM n");
  exec("PRAGMA busy_timeout = 5000");  // the readers hold the file's shared lock now and then
  DataAnswers answers(path_);
  std::atomic<bool> writing{true};
  std::atomic<int> bad{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < 4; ++t) {
    askers.emplace_back([&, t] {
      while (writing.load()) {
        // Every answer is a whole list of the 1,000 newest, whichever
        // version of the shop it was written from.
        Value v = Value::parse(rows(answers, "clients"), nullptr, false);
        if (!v.is_array() || v.size() != 1000 || v[0]["id"] != 1200) ++bad;
        if (t == 0 && overview(answers).starts_with("error: ")) ++bad;
        if (t == 1 && rows(answers, "clients", 7).starts_with("error: ")) ++bad;
      }
    });
  }
  for (int i = 0; i < 40; ++i) {
    exec("UPDATE clients SET name = 'w" + std::to_string(i) + "' WHERE id = 1200");
    if (i == 20) answers.release();  // the service stopped and started again meanwhile
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  writing = false;
  for (auto& a : askers) a.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(rows(answers, "clients"), fresh_rows("clients"));
  EXPECT_NE(rows(answers, "clients").find("\"w39\""), std::string::npos);
}

// The answers' last owner can be let go on the answers' own thread: a reply
// handed to a server that ended meanwhile can take the server's last
// reference with it, and with that the answers. The thread cannot wait for
// itself; it ends on its own instead, whether the owner goes inside the
// callback or with it.
TEST(DataAnswersLife, TheLastOwnerLetGoOnTheAnswersOwnThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool inside : {true, false}) {
    EXPECT_EXIT(
        {
          struct Owner {
            std::shared_ptr<DataAnswers> answers;
            std::promise<void> gone;
            ~Owner() {
              answers.reset();
              gone.set_value();
            }
          };
          auto owner = std::make_shared<Owner>();
          owner->answers = std::make_shared<DataAnswers>("/nonexistent/ormatis.db");
          auto gone = owner->gone.get_future();
          std::promise<void> go;
          std::shared_future<void> went = go.get_future().share();
          DataAnswers* answers = owner->answers.get();
          answers->ask(DataRequest{}, DataAnswers::Clock::now() + DataAnswers::kBusyWait,
                       [owner, went, inside](std::optional<Result<DataAnswers::Text>>) mutable {
                         went.wait();
                         if (inside) owner.reset();
                       });
          owner.reset();  // the callback now holds the last reference
          go.set_value();
          std::_Exit(gone.wait_for(std::chrono::seconds(5)) == std::future_status::ready ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << (inside ? "inside the callback" : "with the callback");
  }
}

// Once closed, every answer is dropped at once, on the asking thread, and
// no thread is started again.
TEST_F(Shop, AClosedOneDropsEveryAnswer) {
  DataAnswers answers(path_);
  EXPECT_EQ(rows(answers, "clients"), "[]");
  answers.close();
  const auto before = test_support::thread_ids();
  std::optional<Result<DataAnswers::Text>> got = Result<DataAnswers::Text>(Error{"not called"});
  answers.ask(DataRequest{}, DataAnswers::Clock::now() + DataAnswers::kBusyWait,
              [&got](std::optional<Result<DataAnswers::Text>> r) { got = std::move(r); });
  EXPECT_FALSE(got.has_value());
  EXPECT_TRUE(test_support::threads_added(before).empty());
}

}  // namespace
}  // namespace tavrune::monitor
