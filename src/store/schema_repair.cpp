#include "store/schema_repair.h"

#include <iostream>
#include <sys/stat.h>

#include "platform/paths.h"
#include "store/migrations.h"
#include "store/schema.h"

namespace tavrune::store {

namespace {

constexpr int kBusyTimeoutMs = 5000;

std::string engine_error(sqlite3* db) {
  const char* msg = db != nullptr ? sqlite3_errmsg(db) : nullptr;
  return msg != nullptr ? msg : "out of memory";
}

// Whether `table` already has a column named exactly `column` (byte for
// byte). A column list that cannot be read to its end counts as "no".
bool column_present(sqlite3* db, std::string_view table, std::string_view column) {
  const std::string sql = "PRAGMA table_info(\"" + std::string(table) + "\")";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  bool found = false;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (name == nullptr) continue;
    if (std::string_view(name, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1))) == column) {
      found = true;
      break;
    }
  }
  sqlite3_finalize(stmt);
  return found;
}

bool run(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool table_exists(sqlite3* db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  bool exists = false;
  if (sqlite3_bind_text(stmt, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT) == SQLITE_OK) {
    exists = sqlite3_step(stmt) == SQLITE_ROW;
  }
  sqlite3_finalize(stmt);
  return exists;
}

void ensure_schema(const std::string& app_data_dir, std::ostream& log) {
  const std::string path = platform::join_path(app_data_dir, kShopDatabaseFile);
  struct stat st {};
  // No database yet: nothing to repair, and nothing is created.
  if (::stat(path.c_str(), &st) != 0) return;

  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    log << ("[schema] open failed: " + engine_error(db) + "\n");
    sqlite3_close_v2(db);
    return;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  run(db, "PRAGMA foreign_keys = ON");

  for (const auto& entry : kRepairTables) {
    const std::string table(entry.table);
    if (table_exists(db, table)) continue;
    if (run(db, std::string(entry.create_sql))) {
      log << ("[schema] created " + table + "\n");
    } else {
      log << ("[schema] create " + table + " failed: " + engine_error(db) + "\n");
    }
  }

  for (const auto& entry : kRepairColumns) {
    const std::string table(entry.table);
    if (!table_exists(db, table)) continue;
    if (column_present(db, entry.table, entry.column)) continue;
    const std::string alter = "ALTER TABLE \"" + table + "\" ADD COLUMN \"" + std::string(entry.column) + "\" " +
                              std::string(entry.declaration);
    if (run(db, alter)) {
      log << ("[schema] added " + table + "." + std::string(entry.column) + "\n");
    } else {
      log << ("[schema] " + alter + " failed: " + engine_error(db) + "\n");
    }
  }

  sqlite3_close_v2(db);
}

std::optional<std::string> ensure_schema_cmd(const std::string& app_data_dir) {
  ensure_schema(app_data_dir, std::cerr);
  return std::nullopt;
}

std::optional<std::string> ensure_schema_cmd() {
  auto dir = platform::app_data_dir();
  if (!dir) return std::string("unknown path");
  return ensure_schema_cmd(*dir);
}

}  // namespace tavrune::store
