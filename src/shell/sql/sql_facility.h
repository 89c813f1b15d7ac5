#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "shell/facility.h"
#include "shell/json.h"
#include "shell/sql/migration.h"
#include "shell/sql/statements.h"

namespace tavrune::shell {

// The answer to one SQL operation: its value, or the error text the page gets.
using SqlResult = Result<Json>;
using SqlCallback = std::function<void(SqlResult)>;

// SQL access for the page ("plugin:sql|load/select/execute/close").
//
// A database is addressed as "sqlite:<file name>"; only a bare file name is
// accepted and it is resolved in the application data folder. Each loaded
// database has one connection and one worker thread that runs its operations
// in arrival order, so BEGIN, statements and COMMIT sent as separate calls
// form one transaction. The migrations registered for an address are applied
// when that exact address is loaded. At most kMaxOpenDatabases are loaded at
// once; a load beyond that is refused with an error.
//
// A transaction belongs to the page whose statement began it. When that
// page's life ends (page_reset) the transaction is rolled back, after what
// was already queued and before anything sent later, so the next page finds
// the connection out of any transaction; another page's is left alone.
class SqlFacility : public Facility {
 public:
  // Each loaded database holds a file, its journal and a thread; the program
  // uses one, so a few is plenty, and a page that loads name after name
  // cannot use up the process's descriptors. Closing one frees its place.
  static constexpr std::size_t kMaxOpenDatabases = 8;

  using MigrationMap = std::map<std::string, std::vector<SqlMigration>>;
  using DataDirFn = std::function<std::optional<std::string>()>;

  SqlFacility(MigrationMap migrations, DataDirFn data_dir);
  ~SqlFacility() override;
  SqlFacility(const SqlFacility&) = delete;
  SqlFacility& operator=(const SqlFacility&) = delete;

  std::string name() const override { return "sql"; }
  std::string page_script() const override;
  bool handle(App& app, const std::string& op, Call& call) override;
  void page_reset(const std::string& window, const std::string& page) override;
  void shutdown() override;

  // The same operations without a page. `done` runs once: on the database's
  // worker thread, or at once on the calling thread when the request is
  // refused before it reaches a database.
  // load -> the address; select -> array of row objects;
  // execute -> {rowsAffected, lastInsertId}; close -> true.
  void load(const std::string& db, SqlCallback done);
  void select(const std::string& db, std::string query, Json values, SqlCallback done);
  void execute(const std::string& db, std::string query, Json values, SqlCallback done);
  void close(const std::string& db, SqlCallback done);

 private:
  struct LoadedDatabase;
  // The page a statement comes from; no window for the host's own.
  struct PageRef {
    std::string window;
    std::string page;
  };
  std::shared_ptr<LoadedDatabase> find(const std::string& db);
  using RunCallback = std::function<void(Result<sql::RunOutcome>)>;
  void run_statement(const std::string& db, std::string query, Json values, sql::Collect collect, RunCallback done,
                     PageRef from = {});
  void reap_retired();

  MigrationMap migrations_;
  DataDirFn data_dir_;
  std::mutex mu_;
  bool shut_down_ = false;
  std::map<std::string, std::shared_ptr<LoadedDatabase>> open_;
  std::vector<std::shared_ptr<LoadedDatabase>> retired_;  // closing; joined later
};

}  // namespace tavrune::shell
