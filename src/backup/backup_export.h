#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "shell/sql/sqlite.h"

namespace tavrune::backup {

// The members written before `data` in an exported snapshot.
struct SnapshotHead {
  std::string app;
  double format = 1;
  std::string exported_at;
};

// Appends `value` as JavaScript writes a number in JSON: the shortest digits
// that read back as the same double, a whole value without a decimal point,
// exponents from 1e21 and below 1e-6 ("1e+21", "1.5e-7"), -0 as 0, and null
// for a value that is not finite.
void append_js_number(std::string& out, double value);

// The export's text of the snapshot: the head's members, then `data` with
// every row of each table (all columns, by id), indented by two spaces. The
// bytes are those the page gets by reading the same rows through the SQL
// facility and writing the snapshot with JSON.stringify(snapshot, null, 2):
// integers beyond 2^53 as the double they read as, reals as JavaScript
// numbers, texts as JSON strings, blobs as lists of byte values, and in each
// row the columns named by an array index first, in increasing order.
// The tables are read inside one read transaction of `db`.
Result<std::string> snapshot_text(const shell::sql::Database& db, const SnapshotHead& head,
                                  const std::vector<std::string>& tables);

// Opens the database file read-only, builds the snapshot text and writes it
// to `path` as write_backup_file does (atomically, owner only). No database
// file is an error; nothing is written when a read fails.
Result<Nothing> export_backup_file(const std::string& database_path, const std::string& path, const SnapshotHead& head,
                                   const std::vector<std::string>& tables);

}  // namespace tavrune::backup
