#include "shell/sql/sqlite.h"

#include <utility>

#include "platform/utf8.h"
#include "shell/sql/json_fields.h"

namespace tavrune::shell::sql {

std::string engine_message(sqlite3* db) {
  const char* msg = db != nullptr ? sqlite3_errmsg(db) : nullptr;
  return msg != nullptr ? msg : "out of memory";
}

std::string database_error(sqlite3* db) {
  if (db == nullptr) return "error returned from database: out of memory";
  return "error returned from database: (code: " + std::to_string(sqlite3_extended_errcode(db)) + ") " +
         platform::sanitize_utf8(engine_message(db));
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

void Database::close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Result<Database> Database::open(const std::string& path, int flags, std::string* plain_error) {
  Database db;
  if (sqlite3_open_v2(path.c_str(), &db.db_, flags, nullptr) != SQLITE_OK) {
    if (plain_error != nullptr) *plain_error = db.message();
    return Error{database_error(db.db_)};  // the handle, if any, is closed with `db`
  }
  return db;
}

Result<Statement> Database::prepare(std::string_view sql, std::string_view* rest) const {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return Error{database_error(db_)};
  if (rest != nullptr) {
    const char* end = sql.data() + sql.size();
    *rest =
        tail == nullptr || tail <= sql.data() || tail > end ? std::string_view() : std::string_view(tail, end - tail);
  }
  return stmt;
}

std::optional<std::string> Database::exec(const std::string& sql) const {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return database_error(db_);
  return std::nullopt;
}

namespace {

// The page is trusted code, but what it sends may come from a restored backup
// or a stored text, so no statement may reach past the shop database: no
// other file (ATTACH, VACUUM INTO, whose target reaches the authorizer as an
// ATTACH of that file), and not the tokenizer interface, whose function hands
// out and accepts raw pointers. A plain VACUUM attaches a private temporary
// database with an empty file name, which reaches nothing a TEMP table
// does not, so that one is let through. The two pragmas that name the
// folders SQLite keeps its temporary and data files in set them for the
// whole process, every connection included: refused like ATTACH.
int authorize(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH: return arg1 != nullptr && arg1[0] == '\0' ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DETACH: return SQLITE_DENY;
    case SQLITE_PRAGMA:
      return arg1 != nullptr && (sqlite3_stricmp(arg1, "temp_store_directory") == 0 ||
                                 sqlite3_stricmp(arg1, "data_store_directory") == 0)
                 ? SQLITE_DENY
                 : SQLITE_OK;
    case SQLITE_FUNCTION:
      return arg2 != nullptr && sqlite3_stricmp(arg2, "fts3_tokenizer") == 0 ? SQLITE_DENY : SQLITE_OK;
    default: return SQLITE_OK;
  }
}

}  // namespace

std::optional<std::string> set_up_connection(const Database& db) {
  sqlite3* raw = db.get();
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
  // The tokenizer setting alone leaves a bound pointer argument through, hence
  // the authorizer as well; defensive mode keeps SQL from corrupting the file
  // (writable_schema, direct page writes).
  const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                                          {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                                          {SQLITE_DBCONFIG_DEFENSIVE, 1}};
  for (const auto& [op, value] : settings) {
    if (sqlite3_db_config(raw, op, value, nullptr) != SQLITE_OK) return database_error(raw);
  }
  if (sqlite3_set_authorizer(raw, authorize, nullptr) != SQLITE_OK) return database_error(raw);
  if (register_json_fields(raw) != SQLITE_OK) return database_error(raw);
  return db.exec("PRAGMA foreign_keys = ON");
}

Result<Transaction> Transaction::begin(const Database& db) {
  if (auto err = db.exec("BEGIN")) return Error{*err};
  return Transaction(db);
}

Transaction::~Transaction() {
  if (db_ != nullptr && db_->in_transaction()) (void)db_->exec("ROLLBACK");
}

std::optional<std::string> Transaction::commit() {
  if (auto err = db_->exec("COMMIT")) return err;
  db_ = nullptr;
  return std::nullopt;
}

}  // namespace tavrune::shell::sql
