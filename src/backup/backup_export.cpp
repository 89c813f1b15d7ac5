/*
 * Turns rows of SQLite tables into indented JSON text, appended piece by piece to one string that
 * the helpers take by reference. export_backup_file opens the database and hands it to
 * snapshot_text, which writes the head and then runs append_table for each table inside a single
 * transaction; append_table calls append_value for each column of a row. Errors come back as text
 * and the string built so far is dropped, so the file is written only after the whole snapshot has
 * been read. Line breaks come from indent, which makes the depth passed along part of the output
 * format.
 */
#include "backup/backup_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "backup/backup_files.h"
#include "shell/sql/statements.h"

namespace tavrune::backup {

namespace sql = shell::sql;

namespace {

// 2^53: every integer up to it in magnitude is a double exactly.
constexpr std::int64_t kExactIntegers = 9007199254740992LL;

// A column name that JavaScript takes as an array index ("0", "7", not "07"
// or "4294967295"): an object lists such members first, in numeric order.
std::optional<std::uint32_t> array_index(std::string_view name) {
  // The largest index has ten digits, so the length limit turns away nothing valid and keeps n far
  // inside 64 bits.
  if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n >= 4294967295ULL) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Starts a new line with two spaces for each depth: tables stand at depth 2, rows at 3, their
// members at 4 and the bytes of a blob at 5.
void indent(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void append_integer(std::string& out, std::int64_t v) {
  // The page holds numbers as doubles, so 9007199254740993 is written as 9007199254740992, the
  // double it rounds to. Exactly 2^53, of either sign, still takes the integer path.
  if (v > kExactIntegers || v < -kExactIntegers) {
    append_js_number(out, static_cast<double>(v));
    return;
  }
  char number[24];
  auto r = std::to_chars(number, number + sizeof number, v);
  out.append(number, r.ptr);
}

// One column of the current row as the page writes it back, at `depth`
// (the row's members' depth: a blob's bytes go one deeper).
void append_value(std::string& out, sqlite3_stmt* stmt, int column, int depth) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: append_integer(out, sqlite3_column_int64(stmt, column)); return;
    case SQLITE_FLOAT: append_js_number(out, sqlite3_column_double(stmt, column)); return;
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // Asked for after the text, because sqlite3_column_text may convert the value and so change
      // its length. Using the length also keeps a text with a NUL byte inside whole.
      const int len = sqlite3_column_bytes(stmt, column);
      sql::append_json_string(out,
                              p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(len)));
      return;
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      const int len = sqlite3_column_bytes(stmt, column);
      // JSON.stringify writes an empty list without a line break. SQLite gives a null pointer for
      // a blob of no bytes, so p is not read here.
      if (len == 0) {
        out.append("[]");
        return;
      }
      out.push_back('[');
      for (int i = 0; i < len; ++i) {
        if (i > 0) out.push_back(',');
        indent(out, depth + 1);
        append_integer(out, p[i]);
      }
      indent(out, depth);
      out.push_back(']');
      return;
    }
    default: out.append("null");
  }
}

std::string quoted_name(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    // SQL doubles a quote inside a quoted identifier: a"b becomes "a""b", and the name cannot end
    // early.
    if (c == '"') q.push_back('"');
    q.push_back(c);
  }
  q.push_back('"');
  return q;
}

// Appends the table's rows as the list of `data`'s member (at depth 2).
std::optional<std::string> append_table(std::string& out, const sql::Database& db, const std::string& table) {
  // Each table needs an id column: without one the statement does not prepare, and the export ends
  // with that error.
  auto prepared = db.prepare("SELECT * FROM " + quoted_name(table) + " ORDER BY id");
  if (!prepared.ok()) return prepared.error();
  sql::Statement& stmt = prepared.value();
  if (!stmt) return "not a table: " + table;
  const int columns = sqlite3_column_count(stmt.get());

  // Each member's start ("\n        \"name\": "), once per table, in the
  // order JavaScript lists an object's members.
  struct Member {
    int column;
    std::string key;
  };
  std::vector<Member> members;
  std::vector<std::pair<std::uint32_t, int>> indexed;
  std::vector<int> named;
  // Index-like names are set apart from the others, which keep the statement's order: columns b,
  // 10, 2, a are written as 2, 10, b, a.
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt.get(), c);
    if (auto index = array_index(name != nullptr ? name : "")) indexed.emplace_back(*index, c);
    else named.push_back(c);
  }
  std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> order;
  for (const auto& [index, c] : indexed) order.push_back(c);
  order.insert(order.end(), named.begin(), named.end());
  // The separating comma is part of the stored key, so a row is written as keys and values in
  // turn, with no test for the first member.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const char* name = sqlite3_column_name(stmt.get(), order[i]);
    std::string key = i == 0 ? "" : ",";
    indent(key, 4);
    sql::append_json_string(key, name != nullptr ? name : "");
    key.append(": ");
    members.push_back({order[i], std::move(key)});
  }

  bool first = true;
  out.push_back('[');
  for (;;) {
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    // The text already appended to out stays half-written; snapshot_text returns the error in its
    // place.
    if (rc != SQLITE_ROW) return sql::database_error(db.get());
    if (!first) out.push_back(',');
    first = false;
    indent(out, 3);
    if (members.empty()) {
      out.append("{}");
      continue;
    }
    out.push_back('{');
    for (const auto& m : members) {
      out.append(m.key);
      append_value(out, stmt.get(), m.column, 4);
    }
    indent(out, 3);
    out.push_back('}');
  }
  // The closing bracket gets its own line only after a row, so an empty table is "[]", as
  // JSON.stringify writes it.
  if (!first) indent(out, 2);
  out.push_back(']');
  return std::nullopt;
}

}  // namespace

void append_js_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  if (value == 0) {  // -0 too
    out.push_back('0');
    return;
  }
  if (value < 0) {
    out.push_back('-');
    value = -value;
  }
  // The shortest digits that read back as the value: d[.ddd]e±x.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const auto e = text.find('e');
  std::string digits(1, text[0]);
  // A single digit has no point and the "e" at position 1, as in "1e+22". For "1.5e-07" the "e" is
  // at 3, so one digit is taken from position 2 and digits becomes "15".
  if (e > 1) digits.append(text.substr(2, e - 2));
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // the value is 0.digits × 10^n
  // n is where the decimal point falls within the digits. 1500 has digits "15" and n = 4, so two
  // zeros are added; 12.5 has "125" and n = 2, so the point goes inside; 0.001 has "1" and n = -2,
  // so two zeros follow "0.". 1e21 has n = 22 and takes the exponent form.
  if (k <= n && n <= 21) {
    out.append(digits);
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(digits);
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(n - 1 < 0 ? '-' : '+');
    out.append(std::to_string(std::abs(n - 1)));
  }
}

Result<std::string> snapshot_text(const sql::Database& db, const SnapshotHead& head,
                                  const std::vector<std::string>& tables) {
  std::string out = "{";
  indent(out, 1);
  out.append("\"app\": ");
  sql::append_json_string(out, head.app);
  out.push_back(',');
  indent(out, 1);
  out.append("\"format\": ");
  append_js_number(out, head.format);
  out.push_back(',');
  indent(out, 1);
  out.append("\"exportedAt\": ");
  sql::append_json_string(out, head.exported_at);
  out.push_back(',');
  indent(out, 1);
  out.append("\"data\": ");
  // With no tables there is nothing to read, so no transaction is begun.
  if (tables.empty()) {
    out.append("{}");
  } else {
    // One read transaction: every table is read as it stood at the same moment.
    auto tx = sql::Transaction::begin(db);
    if (!tx.ok()) return Error{tx.error()};
    out.push_back('{');
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (i > 0) out.push_back(',');
      indent(out, 2);
      sql::append_json_string(out, tables[i]);
      out.append(": ");
      if (auto err = append_table(out, db, tables[i])) return Error{*err};
    }
    indent(out, 1);
    out.push_back('}');
    // A commit that fails makes the whole export fail, even though every row has been read by
    // then.
    if (auto err = tx.value().commit()) return Error{*err};
  }
  indent(out, 0);
  out.push_back('}');
  return out;
}

Result<Nothing> export_backup_file(const std::string& database_path, const std::string& path, const SnapshotHead& head,
                                   const std::vector<std::string>& tables) {
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. NOMUTEX turns
  // off SQLite's own locking of the connection, so it must not be used by two threads at once;
  // here it is a local of this call.
  auto db = sql::Database::open(database_path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!db.ok()) return Error{db.error()};
  if (auto err = sql::set_up_connection(db.value())) return Error{*err};
  auto text = snapshot_text(db.value(), head, tables);
  if (!text.ok()) return Error{text.error()};
  return write_backup_file(path, text.value());
}

}  // namespace tavrune::backup
