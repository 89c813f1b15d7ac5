#pragma once
// Helpers shared by the SQL facility and shop database tests: a temporary
// data folder (XDG_DATA_HOME and HOME point into it), synchronous wrappers
// around the facility's callbacks, and a direct connection for inspection.
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "shell/sql/sql_facility.h"
#include "shell/sql/sqlite.h"

namespace tavrune::testing_support {

class TempDataHome {
 public:
  TempDataHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrune-sql-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    old_xdg_ = save("XDG_DATA_HOME");
    old_home_ = save("HOME");
    ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
  }
  ~TempDataHome() {
    restore("XDG_DATA_HOME", old_xdg_);
    restore("HOME", old_home_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }
  // The application data folder the facility and the repair resolve.
  std::string app_dir() const { return *platform::app_data_dir(); }
  std::string db_path(const std::string& file = "ormatis.db") const { return app_dir() + "/" + file; }

 private:
  static std::pair<bool, std::string> save(const char* name) {
    const char* v = std::getenv(name);
    return {v != nullptr, v != nullptr ? v : ""};
  }
  static void restore(const char* name, const std::pair<bool, std::string>& v) {
    if (v.first) ::setenv(name, v.second.c_str(), 1);
    else ::unsetenv(name);
  }
  std::string root_;
  std::pair<bool, std::string> old_xdg_, old_home_;
};

// Runs one facility operation and waits for its answer.
template <typename F>
shell::SqlResult await_sql(F&& start) {
  std::promise<shell::SqlResult> p;
  auto f = p.get_future();
  start([&p](shell::SqlResult r) { p.set_value(std::move(r)); });
  return f.get();
}

inline shell::SqlResult load(shell::SqlFacility& f, const std::string& db) {
  return await_sql([&](shell::SqlCallback cb) { f.load(db, std::move(cb)); });
}
inline shell::SqlResult select(shell::SqlFacility& f, const std::string& db, const std::string& q,
                               shell::Json values = shell::Json::array()) {
  return await_sql([&](shell::SqlCallback cb) { f.select(db, q, values, std::move(cb)); });
}
inline shell::SqlResult execute(shell::SqlFacility& f, const std::string& db, const std::string& q,
                                shell::Json values = shell::Json::array()) {
  return await_sql([&](shell::SqlCallback cb) { f.execute(db, q, values, std::move(cb)); });
}

// A direct connection to a database file, for setting up and inspecting it,
// set up like every connection of the program.
class RawDb {
 public:
  explicit RawDb(const std::string& path) {
    auto opened = shell::sql::Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EXPECT_TRUE(opened.ok()) << opened.error();
    if (!opened.ok()) return;
    db_ = std::move(opened).value();
    EXPECT_EQ(shell::sql::set_up_connection(db_), std::nullopt);
  }
  sqlite3* get() const { return db_.get(); }

  // Runs statements; returns the engine's message on failure, "" on success.
  std::string exec(const std::string& sql) { return db_.exec(sql) ? db_.message() : ""; }
  // The first column of every row, as text ("NULL" for null).
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto stmt = db_.prepare(sql);
    if (!stmt.ok()) {
      ADD_FAILURE() << stmt.error() << " in " << sql;
      return out;
    }
    while (sqlite3_step(stmt->get()) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
      out.push_back(t != nullptr ? t : "NULL");
    }
    return out;
  }
  std::string scalar(const std::string& sql) {
    auto c = column(sql);
    return c.empty() ? "" : c.front();
  }

 private:
  shell::sql::Database db_;
};

}  // namespace tavrune::testing_support
