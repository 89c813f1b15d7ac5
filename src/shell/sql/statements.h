#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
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

// The largest answer the rows of one call may make, as JSON text: 256 MiB.
// Far beyond any shop's data, and well under what the page can take in.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{256} * 1024 * 1024;

// "the answer is larger than 256 MiB" (the limit in MiB when it is whole
// MiB, else in bytes).
std::string answer_too_large_error(std::size_t limit);

// Appends `bytes` as a JSON string: quoted, escaped as a JSON serializer
// escapes (non-ASCII characters kept), every byte that does not start a
// well-formed UTF-8 sequence written as U+FFFD. Stops and gives false, with
// `out` left longer than it was but no longer than `limit`, when the
// string would take `out` past `limit` bytes.
bool append_json_string(std::string& out, std::string_view bytes,
                        std::size_t limit = std::numeric_limits<std::size_t>::max());

// Appends one column of the current row as JSON text, the same value
// column_json gives; false as append_json_string when it would pass `limit`.
bool append_column_json(std::string& out, sqlite3_stmt* stmt, int column,
                        std::size_t limit = std::numeric_limits<std::size_t>::max());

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
// as the object form does). Rows that would make more than `max_answer`
// bytes of JSON text are refused with answer_too_large_error, before a value
// that alone would pass the limit is read from the engine (a zeroblob is
// never expanded). Returns the error text of the first failure; statements
// before it have run.
std::optional<std::string> run_sql(const Database& db, std::string_view sql, const Json& values, Collect collect,
                                   RunOutcome* out, std::size_t max_answer = kMaxAnswerBytes);

inline std::optional<std::string> run_sql(const Database& db, std::string_view sql, const Json& values,
                                          bool collect_rows, RunOutcome* out) {
  return run_sql(db, sql, values, collect_rows ? Collect::json : Collect::none, out);
}

}  // namespace tavrune::shell::sql
