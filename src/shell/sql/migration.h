#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/sql/sqlite.h"

namespace tavrune::shell {

enum class MigrationKind : std::uint8_t { Up = 0 };

// One numbered schema change that the SQL facility applies when a database
// is loaded. Its text is part of the stored format: the facility records a
// checksum of it and refuses a file whose applied text has since changed.
struct SqlMigration {
  std::int64_t version = 0;
  std::string description;
  std::string sql;  // one statement or several separated by semicolons
  MigrationKind kind = MigrationKind::Up;
};

namespace sql {

// The facility's own bookkeeping table inside each migrated file.
inline constexpr const char* kMigrationsTable = "_shell_migrations";

// SHA-384 of the exact bytes of `text` (48 bytes).
std::string sha384(const std::string& text);

// Brings `db` up to date with `migrations`: refuses a file with a partially
// applied, unknown or modified migration, and applies every pending one in
// version order, each in its own transaction with its bookkeeping row.
// Returns the error text when the file is refused or a migration fails.
std::optional<std::string> apply_migrations(const Database& db, const std::vector<SqlMigration>& migrations);

}  // namespace sql
}  // namespace tavrune::shell
