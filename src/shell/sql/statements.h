#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "shell/json.h"
#include "shell/sql/sqlite.h"

namespace tavrune::shell::sql {

// Binds one JSON value: null, booleans as 0/1, whole numbers as integers,
// other numbers as reals, strings as text, arrays and objects as their JSON text.
int bind_json(sqlite3_stmt* stmt, int index, const Json& value);

// One column of the current row as JSON: integers and reals as numbers, text
// as a string, blobs as an array of byte values, NULL as null.
Json column_json(sqlite3_stmt* stmt, int column);

struct RunOutcome {
  Json rows = Json::array();  // filled only when rows are collected
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// Runs every statement of `sql` in order on `db`. Placeholders are bound by
// name from `values` (a JSON array): $N, ?N, :N and @N take value N, a bare ?
// takes the value at its position. When `collect_rows` is set, every result
// row becomes an object with its columns in statement order. Returns the
// error text of the first failure; statements before it have run.
std::optional<std::string> run_sql(const Database& db, std::string_view sql, const Json& values, bool collect_rows,
                                   RunOutcome* out);

}  // namespace tavrune::shell::sql
