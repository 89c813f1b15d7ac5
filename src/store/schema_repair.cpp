#include "store/schema_repair.h"

#include <sys/stat.h>
#include <iostream>

#include "platform/paths.h"
#include "store/migrations.h"
#include "store/schema.h"

namespace tavrune::store {

using shell::sql::Database;

namespace {

// Whether `table` already has a column named exactly `column` (byte for
// byte). A column list that cannot be read to its end counts as "no".
bool column_present(const Database& db, std::string_view table, std::string_view column) {
  auto info = db.prepare("PRAGMA table_info(\"" + std::string(table) + "\")");
  if (!info.ok()) return false;
  sqlite3_stmt* stmt = info->get();
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (name == nullptr) continue;
    if (std::string_view(name, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1))) == column) return true;
  }
  return false;
}

}  // namespace

bool table_exists(const Database& db, const std::string& table) {
  auto query = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!query.ok()) return false;
  sqlite3_stmt* stmt = query->get();
  if (sqlite3_bind_text(stmt, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    return false;
  }
  return sqlite3_step(stmt) == SQLITE_ROW;
}

void ensure_schema(const std::string& app_data_dir, std::ostream& log) {
  const std::string path = platform::join_path(app_data_dir, kShopDatabaseFile);
  struct stat st {};
  // No database yet: nothing to repair, and nothing is created.
  if (::stat(path.c_str(), &st) != 0) return;

  std::string open_error;
  auto opened = Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                               &open_error);
  if (!opened.ok()) {
    log << ("[schema] open failed: " + open_error + "\n");
    return;
  }
  const Database& db = opened.value();
  // The repair does what it can: a connection whose foreign keys cannot be
  // switched on still gets its missing tables and columns.
  (void)shell::sql::set_up_connection(db);

  for (const auto& entry : kRepairTables) {
    const std::string table(entry.table);
    if (table_exists(db, table)) continue;
    if (!db.exec(std::string(entry.create_sql))) {
      log << ("[schema] created " + table + "\n");
    } else {
      log << ("[schema] create " + table + " failed: " + db.message() + "\n");
    }
  }

  for (const auto& entry : kRepairColumns) {
    const std::string table(entry.table);
    if (!table_exists(db, table)) continue;
    if (column_present(db, entry.table, entry.column)) continue;
    const std::string alter = "ALTER TABLE \"" + table + "\" ADD COLUMN \"" + std::string(entry.column) + "\" " +
                              std::string(entry.declaration);
    if (!db.exec(alter)) {
      log << ("[schema] added " + table + "." + std::string(entry.column) + "\n");
    } else {
      log << ("[schema] " + alter + " failed: " + db.message() + "\n");
    }
  }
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
