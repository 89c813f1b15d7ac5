#include "monitor/data_answers.h"

#include <sys/stat.h>

#include "monitor/consultation_data.h"

namespace tavrune::monitor {

namespace sql = shell::sql;

void DataAnswers::release() {
  std::lock_guard lock(mu_);
  answers_.clear();
  version_ = sql::Statement();
  db_.close();
  data_version_ = -1;
}

std::optional<std::string> DataAnswers::refresh() {
  struct stat now {};
  const bool exists = ::stat(path_.c_str(), &now) == 0;
  if (db_ && (!exists || now.st_dev != device_ || now.st_ino != inode_)) {
    // Removed or replaced: what the connection reads is no longer the shop.
    answers_.clear();
    version_ = sql::Statement();
    db_.close();
  }
  if (!db_) {
    data_version_ = -1;
    auto db = open_readonly_db(path_);
    if (!db) return db.error();
    auto version = db->prepare("PRAGMA data_version");
    if (!version || !*version) return db->message();
    db_ = std::move(db).value();
    version_ = std::move(version).value();
    // Taken before the open: if the file was replaced in between, the next
    // answer sees another file and opens again.
    device_ = now.st_dev;
    inode_ = now.st_ino;
  }
  sqlite3_stmt* st = version_.get();
  const int rc = sqlite3_step(st);
  const std::int64_t version = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_reset(st);
  if (rc != SQLITE_ROW) {
    answers_.clear();
    data_version_ = -1;
    return db_.message();
  }
  if (version != data_version_) {
    // The version is read before any answer is written: a change committed
    // while one is written moves it again, so that answer goes next time.
    answers_.clear();
    data_version_ = version;
  }
  return std::nullopt;
}

template <typename Write>
Result<DataAnswers::Text> DataAnswers::kept(const std::string& key, Write write) {
  std::lock_guard lock(mu_);
  if (auto err = refresh()) return Error{*err};
  if (!key.empty()) {
    auto found = answers_.find(key);
    if (found != answers_.end()) return found->second;
  }
  Result<std::string> text = write(db_);
  if (!text) return Error{text.error()};
  auto shared = std::make_shared<const std::string>(std::move(text).value());
  if (!key.empty()) answers_[key] = shared;
  return shared;
}

Result<DataAnswers::Text> DataAnswers::table(const std::string& name, std::optional<std::int64_t> id) {
  if (!is_readable_table(name)) return unknown_table(name);
  return kept(id ? std::string() : "table/" + name,
              [&](const sql::Database& db) { return table_rows_text(db, name, id); });
}

Result<DataAnswers::Text> DataAnswers::overview() {
  return kept("overview", [](const sql::Database& db) -> Result<std::string> {
    auto v = build_overview(db);
    if (!v) return Error{v.error()};
    return to_json_text(*v);
  });
}

}  // namespace tavrune::monitor
