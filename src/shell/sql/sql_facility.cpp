#include "shell/sql/sql_facility.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <thread>

#include <sqlite3.h>

#include "platform/paths.h"
#include "platform/spin_wait.h"
#include "shell/args.h"
#include "shell/sql/statements.h"

namespace tavrune::shell {

namespace {

constexpr const char* kScheme = "sqlite:";

// The file name of an address "sqlite:<name>", or the reason it is refused.
// Only a bare file name is accepted: the database always lives in the
// application data folder.
bool parse_address(const std::string& address, std::string* file, std::string* error) {
  const std::string scheme = kScheme;
  if (address.rfind(scheme, 0) != 0) {
    *error = "invalid database address " + address + ": it must read sqlite:<file name>";
    return false;
  }
  std::string name = address.substr(scheme.size());
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    *error = "invalid database address " + address + ": only a bare file name is allowed";
    return false;
  }
  *file = std::move(name);
  return true;
}

std::string not_loaded(const std::string& db) { return "database " + db + " is not loaded"; }

// {"rowsAffected":N,"lastInsertId":M}, as execute's answer reads as JSON.
std::string execute_answer_text(std::int64_t rows_affected, std::int64_t last_insert_id) {
  char number[24];
  std::string out;
  out.reserve(64);
  out.append(R"({"rowsAffected":)");
  out.append(number, std::to_chars(number, number + sizeof number, rows_affected).ptr);
  out.append(R"(,"lastInsertId":)");
  out.append(number, std::to_chars(number, number + sizeof number, last_insert_id).ptr);
  out.push_back('}');
  return out;
}

}  // namespace

// One loaded database: its connection and the worker thread that owns it.
struct SqlFacility::LoadedDatabase {
  std::string address;
  std::string file;
  const std::vector<SqlMigration>* migrations = nullptr;
  sql::Database conn;  // used on the worker thread only
  // The page whose statement began the open transaction (worker only).
  std::optional<PageRef> opener;

  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  bool stopping = false;
  std::atomic<bool> finished{false};
  // How many tasks have been queued, counted once each is in the queue and
  // the lock is released; and how many the worker has taken (worker only).
  // The lingering worker watches the first without the lock: it only goes for
  // the lock when a task is there and the lock is free, so it never sleeps on
  // the lock the main thread is about to release.
  std::atomic<std::uint64_t> posted{0};
  std::uint64_t taken = 0;
  std::thread thread;

  // After a task the worker stays awake this long before it sleeps: a page
  // that awaits each call sends the next one within a round trip, and a
  // worker still awake takes it without being woken. The page's own time
  // between an answer and its next call is mostly 0.15 to 0.5 ms but often
  // longer (its collector, its timers): with half a millisecond, a quarter or
  // more of awaited calls found the worker asleep and waited for it to wake.
  // While it waits the worker yields the processor to any thread that needs
  // it (see platform::spin_until).
  static constexpr auto kLinger = std::chrono::milliseconds(2);

  void linger() {
    platform::spin_until([this] { return posted.load(std::memory_order_acquire) > taken; },
                         std::chrono::steady_clock::now() + kLinger);
  }

  void start() {
    thread = std::thread([this] { loop(); });
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mu);
      queue.push_back(std::move(task));
    }
    posted.fetch_add(1, std::memory_order_release);
    cv.notify_one();
  }

  // The worker runs what is queued, then closes the connection and ends.
  void stop() {
    {
      std::lock_guard lock(mu);
      stopping = true;
    }
    cv.notify_one();
  }

  void join() {
    if (thread.joinable()) thread.join();
  }

  void close_connection() {
    conn.close();
    opener.reset();
  }

  // Worker thread, after each statement of a page: a transaction it began
  // is that page's until it ends.
  void note_opener(bool was_in_transaction, const PageRef& from) {
    if (!conn.in_transaction()) opener.reset();
    else if (!was_in_transaction) opener = from;
  }

  // Worker thread: rolls back the transaction a page that went away left open.
  void roll_back_for(const std::string& window, const std::string& page) {
    if (!conn || !conn.in_transaction() || !opener || opener->window != window) return;
    if (!page.empty() && opener->page != page) return;
    opener.reset();
    if (auto err = conn.exec("ROLLBACK")) {
      std::cerr << ("[sql] a page of window " + window + " went away inside a transaction on " + address +
                    ": the rollback failed: " + *err + "\n");
      return;
    }
    std::cerr << ("[sql] a page of window " + window + " went away inside a transaction on " + address +
                  ": rolled back\n");
  }

  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mu);
        cv.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) break;
        task = std::move(queue.front());
        queue.pop_front();
        ++taken;
      }
      task();
      linger();
    }
    close_connection();
    finished = true;
  }

  // Opens the file and applies the migrations. Worker thread.
  std::optional<std::string> open(const std::optional<std::string>& data_dir) {
    if (!data_dir) return "cannot open " + address + ": the application data folder cannot be resolved";
    if (auto err = platform::create_owner_only_dir(*data_dir)) {
      return "cannot create the application data folder " + *data_dir + ": " + *err;
    }
    const std::string path = platform::join_path(*data_dir, file);
    if (auto err = platform::create_owner_only_file(path)) return "cannot create " + path + ": " + *err;
    auto opened = sql::Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!opened.ok()) return opened.error();
    if (auto err = sql::set_up_connection(*opened)) return err;
    if (migrations != nullptr) {
      if (auto err = sql::apply_migrations(*opened, *migrations)) return err;
    }
    conn = std::move(opened).value();
    return std::nullopt;
  }
};

SqlFacility::SqlFacility(MigrationMap migrations, DataDirFn data_dir)
    : migrations_(std::move(migrations)), data_dir_(std::move(data_dir)) {}

SqlFacility::~SqlFacility() { shutdown(); }

std::shared_ptr<SqlFacility::LoadedDatabase> SqlFacility::find(const std::string& db) {
  auto it = open_.find(db);
  return it == open_.end() ? nullptr : it->second;
}

void SqlFacility::reap_retired() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    if ((*it)->finished) {
      (*it)->join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

void SqlFacility::load(const std::string& db, SqlCallback done) {
  std::string file, error;
  if (!parse_address(db, &file, &error)) {
    std::cerr << ("[sql] load " + db + " failed: " + error + "\n");
    done(SqlResult(Error{error}));
    return;
  }
  {
    std::lock_guard lock(mu_);
    if (shut_down_) {
      error = "the SQL facility has shut down";
    } else {
      reap_retired();
      std::shared_ptr<LoadedDatabase> database = find(db);
      if (!database && open_.size() >= kMaxOpenDatabases) {
        error = "cannot load " + db + ": " + std::to_string(kMaxOpenDatabases) +
                " databases are loaded already, the most at once; close one first";
        std::cerr << ("[sql] load " + db + " failed: " + error + "\n");
      } else {
        if (!database) {
          database = std::make_shared<LoadedDatabase>();
          database->address = db;
          database->file = file;
          auto m = migrations_.find(db);
          if (m != migrations_.end()) database->migrations = &m->second;
          database->start();
          open_[db] = database;
        }
        LoadedDatabase* d = database.get();
        database->post([d, data_dir = data_dir_, done = std::move(done)] {
          if (d->conn) {  // already open: the same connection serves again
            done(SqlResult(Json(d->address)));
            return;
          }
          auto err = d->open(data_dir ? data_dir() : std::nullopt);
          if (err) {
            // The page shows nothing when its database cannot be loaded; say why here.
            std::cerr << ("[sql] load " + d->address + " failed: " + *err + "\n");
            done(SqlResult(Error{*err}));
            return;
          }
          done(SqlResult(Json(d->address)));
        });
        return;
      }
    }
  }
  done(SqlResult(Error{error}));
}

void SqlFacility::run_statement(const std::string& db, std::string query, Json values, sql::Collect collect,
                                RunCallback done, PageRef from) {
  {
    std::lock_guard lock(mu_);
    if (auto database = find(db)) {
      LoadedDatabase* d = database.get();
      database->post([d, collect, query = std::move(query), values = std::move(values), done = std::move(done),
                      from = std::move(from)] {
        if (!d->conn) {
          done(Error{not_loaded(d->address)});
          return;
        }
        sql::RunOutcome out;
        const bool was_in_transaction = d->conn.in_transaction();
        auto err = sql::run_sql(d->conn, query, values, collect, &out);
        d->note_opener(was_in_transaction, from);
        if (err) {
          done(Error{*err});
          return;
        }
        done(std::move(out));
      });
      return;
    }
  }
  done(Error{not_loaded(db)});
}

void SqlFacility::select(const std::string& db, std::string query, Json values, SqlCallback done) {
  run_statement(db, std::move(query), std::move(values), sql::Collect::json,
                [done = std::move(done)](Result<sql::RunOutcome> r) {
                  if (!r.ok()) return done(SqlResult(Error{r.error()}));
                  done(SqlResult(Json(std::move(r.value().rows))));
                });
}

void SqlFacility::execute(const std::string& db, std::string query, Json values, SqlCallback done) {
  run_statement(db, std::move(query), std::move(values), sql::Collect::none,
                [done = std::move(done)](Result<sql::RunOutcome> r) {
                  if (!r.ok()) return done(SqlResult(Error{r.error()}));
                  Json result = Json::object();
                  result["rowsAffected"] = r.value().rows_affected;
                  result["lastInsertId"] = r.value().last_insert_id;
                  done(SqlResult(std::move(result)));
                });
}

void SqlFacility::close(const std::string& db, SqlCallback done) {
  {
    std::lock_guard lock(mu_);
    reap_retired();
    if (auto database = find(db)) {
      open_.erase(db);
      LoadedDatabase* d = database.get();
      // Operations sent before the close still run, in order, before it.
      database->post([d, done = std::move(done)] {
        d->close_connection();
        done(SqlResult(Json(true)));
      });
      database->stop();
      retired_.push_back(std::move(database));
      return;
    }
  }
  done(SqlResult(Error{not_loaded(db)}));
}

void SqlFacility::page_reset(const std::string& window, const std::string& page) {
  std::lock_guard lock(mu_);
  for (auto& [name, database] : open_) {
    LoadedDatabase* d = database.get();
    database->post([d, window, page] { d->roll_back_for(window, page); });
  }
}

void SqlFacility::shutdown() {
  std::vector<std::shared_ptr<LoadedDatabase>> all;
  {
    std::lock_guard lock(mu_);
    shut_down_ = true;
    for (auto& [name, d] : open_) all.push_back(d);
    open_.clear();
    for (auto& d : retired_) all.push_back(d);
    retired_.clear();
  }
  for (auto& d : all) d->stop();
  for (auto& d : all) d->join();
}

bool SqlFacility::handle(App&, const std::string& op, Call& call) {
  if (op != "load" && op != "select" && op != "execute" && op != "close") return false;
  Resolver reply = call.reply;
  SqlCallback answer = [reply](SqlResult r) {
    if (r.ok()) reply.resolve(std::move(r).value());
    else reply.reject(Json(r.error()));
  };
  auto db = take_text(call.payload, op, "db");
  if (!db.ok()) {
    reply.reject(db.error());
    return true;
  }
  if (op == "load") {
    load(db.value(), std::move(answer));
    return true;
  }
  if (op == "close") {
    close(db.value(), std::move(answer));
    return true;
  }
  auto query = take_text(call.payload, op, "query");
  if (!query.ok()) {
    reply.reject(query.error());
    return true;
  }
  // The call is ours: its values move on to the worker rather than being copied.
  Json values = Json::array();
  Json& args = call.payload.json;
  if (args.is_object()) {
    auto it = args.find("values");
    if (it != args.end() && !it->is_null()) {
      if (!it->is_array()) {
        reply.reject(arg_type_error(op, "values", *it, "a sequence"));
        return true;
      }
      values = std::move(*it);
    }
  }
  // The calling page owns any transaction its statement begins.
  PageRef from{call.window, call.page};
  if (op == "select") {
    // Rows go to the page as the text they are sent in, never built as a document.
    run_statement(
        db.value(), std::move(query).value(), std::move(values), sql::Collect::text,
        [reply](Result<sql::RunOutcome> r) {
          if (!r.ok()) return reply.reject(Json(r.error()));
          reply.resolve_json_text(r.value().rows_text);
        },
        std::move(from));
  } else {
    // The answer is written as the text it is sent in, as select's rows are.
    run_statement(
        db.value(), std::move(query).value(), std::move(values), sql::Collect::none,
        [reply](Result<sql::RunOutcome> r) {
          if (!r.ok()) return reply.reject(Json(r.error()));
          reply.resolve_json_text(execute_answer_text(r.value().rows_affected, r.value().last_insert_id));
        },
        std::move(from));
  }
  return true;
}

// Attaches window.__SHELL__.sql; every operation is a call of this facility.
std::string SqlFacility::page_script() const {
  return R"JS((function () {
  'use strict';
  var shell = window.__SHELL__;
  if (!shell) return;
  function call(op, args) { return shell.core.invoke('plugin:sql|' + op, args); }
  function list(values) { return values === undefined || values === null ? [] : values; }
  shell.sql = {
    load: function (db) { return call('load', { db: db }); },
    select: function (db, query, values) {
      return call('select', { db: db, query: query, values: list(values) });
    },
    execute: function (db, query, values) {
      return call('execute', { db: db, query: query, values: list(values) });
    },
    close: function (db) { return call('close', { db: db }); }
  };
})();
)JS";
}

}  // namespace tavrune::shell
