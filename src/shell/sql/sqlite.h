#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "platform/result.h"

namespace tavrune::shell::sql {

// A small RAII layer over SQLite: every handle that is opened is closed by a
// destructor, so an early return never leaks a statement, a connection or an
// open transaction.

// The engine's own message for the last failure on `db` ("out of memory"
// when there is no handle at all).
std::string engine_message(sqlite3* db);

// The text every engine failure reaches the page with:
// "error returned from database: (code: N) <engine message>", N being the
// engine's extended result code.
std::string database_error(sqlite3* db);

// One prepared statement; finalized when it goes.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  // False for the empty statement (only white space or a comment was left).
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// One connection; closed when it goes.
class Database {
 public:
  Database() = default;
  ~Database() { close(); }
  Database(Database&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens a file with sqlite3_open_v2 `flags`; the error is the engine's
  // message in the form `database_error` gives, or its plain form through
  // `plain_error` when that is what the caller logs.
  static Result<Database> open(const std::string& path, int flags, std::string* plain_error = nullptr);

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  void close();

  // Prepares the first statement of `sql`; `rest` (when given) receives
  // what follows it. An empty Statement when only white space was left.
  Result<Statement> prepare(std::string_view sql, std::string_view* rest = nullptr) const;

  // Runs statements that bind nothing; the database_error text on failure.
  std::optional<std::string> exec(const std::string& sql) const;

  // The engine's plain message for the last failure.
  std::string message() const { return engine_message(db_); }
  bool in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

 private:
  sqlite3* db_ = nullptr;
};

// Every connection of the program is set up the same way: extended result
// codes, a busy wait of kBusyTimeoutMs, foreign keys on, defensive mode, no
// extension loading, and an authorizer that refuses other files (ATTACH,
// DETACH, VACUUM INTO), the pragmas that move the engine's folders and the
// fts3_tokenizer function with the engine's own "not authorized" errors; and
// the json_fields function (json_fields.h).
// No single text or blob may be longer than kMaxValueBytes: the engine
// builds a value whole before anyone reads it (a zeroblob included), so
// this is what keeps one statement from taking the process's memory.
// The database_error text when a step fails.
inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr int kMaxValueBytes = 256 * 1024 * 1024;
std::optional<std::string> set_up_connection(const Database& db);

// An open transaction that is rolled back when it goes, unless commit()
// succeeded. A statement that already ended the transaction (a COMMIT or
// ROLLBACK in a migration's text) leaves nothing to roll back.
class Transaction {
 public:
  // BEGIN; the database_error text when it fails.
  static Result<Transaction> begin(const Database& db);
  ~Transaction();
  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  std::optional<std::string> commit();

 private:
  explicit Transaction(const Database& db) : db_(&db) {}
  const Database* db_;
};

}  // namespace tavrune::shell::sql
