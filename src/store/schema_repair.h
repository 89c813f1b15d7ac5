#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "shell/sql/sqlite.h"

namespace tavrune::store {

// The command `ensure_schema_cmd`: brings the shop database in `app_data_dir`
// up to the full set of tables and columns. Creates missing tables and adds
// missing columns, never drops or changes anything, and reports what it did
// as "[schema]" lines on standard error. A missing database file is left
// alone. Always answers success (nullopt).
std::optional<std::string> ensure_schema_cmd(const std::string& app_data_dir);

// The same, resolving the application data folder itself; answers the error
// "unknown path" when the folder cannot be resolved.
std::optional<std::string> ensure_schema_cmd();

// The command's body, writing its lines to `log`.
void ensure_schema(const std::string& app_data_dir, std::ostream& log);

// True when `db` has a table named `table`; false also when the test itself fails.
bool table_exists(const shell::sql::Database& db, const std::string& table);

}  // namespace tavrune::store
