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

// Appends `bytes` as a JSON string: quoted, escaped as a JSON serializer
// escapes (non-ASCII characters kept), every byte that does not start a
// well-formed UTF-8 sequence written as U+FFFD.
void append_json_string(std::string& out, std::string_view bytes);

// Appends one column of the current row as JSON text, the same value
// column_json gives.
void append_column_json(std::string& out, sqlite3_stmt* stmt, int column);

// What run_sql keeps of the rows a statement returns.
enum class Collect {
  none,  // nothing: only the counts
  json,  // `rows`, an array of objects
  text,  // `rows_text`, the same array as JSON text, written without building it
};

struct RunOutcome {
  Json rows = Json::array();  // filled only when rows are collected as json
  std::string rows_text;      // "[...]" when rows are collected as text
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// Runs every statement of `sql` in order on `db`. Placeholders are bound by
// name from `values` (a JSON array): $N, ?N, :N and @N take value N, a bare ?
// takes the value at its position. When rows are collected, every result
// row becomes an object with its columns in statement order (as text: a
// repeated column name appears twice, and a JSON reader keeps the last value,
// as the object form does). Returns the
// error text of the first failure; statements before it have run.
std::optional<std::string> run_sql(const Database& db, std::string_view sql, const Json& values, Collect collect,
                                   RunOutcome* out);

inline std::optional<std::string> run_sql(const Database& db, std::string_view sql, const Json& values,
                                          bool collect_rows, RunOutcome* out) {
  return run_sql(db, sql, values, collect_rows ? Collect::json : Collect::none, out);
}

}  // namespace tavrune::shell::sql
