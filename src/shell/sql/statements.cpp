#include "shell/sql/statements.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/utf8.h"

namespace tavrune::shell::sql {

using platform::decode_utf8;
using platform::sanitize_utf8;

namespace {

bool is_whole_int64(double d) {
  // 2^63 itself does not fit; -2^63 does.
  return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

// Which value a placeholder takes: its number for $N/?N/:N/@N, its position
// for a bare ?. nullopt for a named placeholder such as $name.
std::optional<std::size_t> value_slot(const char* name, int position) {
  if (name == nullptr) return static_cast<std::size_t>(position - 1);
  std::string_view n(name);
  if (n.size() < 2) return std::nullopt;
  std::size_t number = 0;
  for (char ch : n.substr(1)) {
    if (ch < '0' || ch > '9') return std::nullopt;
    number = number * 10 + static_cast<std::size_t>(ch - '0');
    if (number > 1000000) return std::nullopt;
  }
  if (number == 0) return std::nullopt;
  return number - 1;
}

std::optional<std::string> bind_all(sqlite3* db, sqlite3_stmt* stmt, const Json& values) {
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    auto slot = value_slot(name, i);
    if (!slot) {
      return "unsupported placeholder " + sanitize_utf8(name) + ": values are bound to $1, $2, ...";
    }
    if (*slot >= values.size()) {
      std::string shown = name != nullptr ? sanitize_utf8(name) : "?";
      return "no value for placeholder " + shown + ": " + std::to_string(values.size()) +
             (values.size() == 1 ? " value was" : " values were") + " given";
    }
    if (bind_json(stmt, i, values[*slot]) != SQLITE_OK) return database_error(db);
  }
  return std::nullopt;
}

}  // namespace

int bind_json(sqlite3_stmt* stmt, int index, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return sqlite3_bind_null(stmt, index);
    case Json::value_t::boolean: return sqlite3_bind_int64(stmt, index, v.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer: return sqlite3_bind_int64(stmt, index, v.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
      }
      return sqlite3_bind_double(stmt, index, static_cast<double>(u));
    }
    case Json::value_t::number_float: {
      double d = v.get<double>();
      if (is_whole_int64(d)) return sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(d));
      return sqlite3_bind_double(stmt, index, d);
    }
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case Json::value_t::binary:
    case Json::value_t::array:
    case Json::value_t::object: {
      std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return sqlite3_bind_null(stmt, index);
}

Json column_json(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT: return Json(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      const int len = sqlite3_column_bytes(stmt, col);
      if (p == nullptr) return Json("");
      return Json(sanitize_utf8(std::string_view(p, static_cast<std::size_t>(len))));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, col));
      const int len = sqlite3_column_bytes(stmt, col);
      Json bytes = Json::array();
      for (int i = 0; i < len; ++i) bytes.push_back(static_cast<int>(p[i]));
      return bytes;
    }
    default: return Json();
  }
}

std::string answer_too_large_error(std::size_t limit) {
  constexpr std::size_t kMiB = 1024 * 1024;
  if (limit >= kMiB && limit % kMiB == 0) return "the answer is larger than " + std::to_string(limit / kMiB) + " MiB";
  return "the answer is larger than " + std::to_string(limit) + " bytes";
}

bool append_json_string(std::string& out, std::string_view s, std::size_t limit) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Growth past the input's own length only comes from escapes, so the
  // limit is looked at there and before each run of plain bytes is copied.
  auto fits = [&](std::size_t more) { return more <= limit && out.size() <= limit - more; };
  if (!fits(1)) return false;
  out.push_back('"');
  std::size_t i = 0;
  std::size_t run = 0;  // start of the bytes not yet copied
  auto flush = [&](std::size_t end) {
    if (!fits(end - run)) return false;
    out.append(s.data() + run, end - run);
    return true;
  };
  while (i < s.size()) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      std::size_t next = i;
      char32_t cp = 0;
      if (decode_utf8(s, next, cp)) {
        i = next;
        continue;
      }
      if (!flush(i) || !fits(3)) return false;
      out.append("\xEF\xBF\xBD");
      run = ++i;
      continue;
    }
    if (!flush(i) || !fits(6)) return false;
    switch (byte) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escaped, sizeof escaped);
      }
    }
    run = ++i;
  }
  if (!flush(i) || !fits(1)) return false;
  out.push_back('"');
  return true;
}

bool append_column_json(std::string& out, sqlite3_stmt* stmt, int col, std::size_t limit) {
  char number[32];
  auto put = [&](std::string_view text) {
    if (text.size() > limit || out.size() > limit - text.size()) return false;
    out.append(text);
    return true;
  };
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: {
      auto r =
          std::to_chars(number, number + sizeof number, static_cast<std::int64_t>(sqlite3_column_int64(stmt, col)));
      return put(std::string_view(number, static_cast<std::size_t>(r.ptr - number)));
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(stmt, col);
      if (!std::isfinite(d)) return put("null");  // JSON has no infinity; a serializer writes null
      // The shortest text that reads back as the same double; a whole value
      // keeps a decimal point, so it still reads as a real number.
      auto r = std::to_chars(number, number + sizeof number - 2, d);
      std::size_t len = static_cast<std::size_t>(r.ptr - number);
      if (std::string_view(number, len).find_first_of(".e") == std::string_view::npos) {
        number[len++] = '.';
        number[len++] = '0';
      }
      return put(std::string_view(number, len));
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      const int len = sqlite3_column_bytes(stmt, col);
      return append_json_string(
          out, p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(len)), limit);
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, col));
      const int len = sqlite3_column_bytes(stmt, col);
      if (!put("[")) return false;
      for (int i = 0; i < len; ++i) {
        std::size_t n = 0;
        if (i > 0) number[n++] = ',';
        auto r = std::to_chars(number + n, number + sizeof number, static_cast<int>(p[i]));
        if (!put(std::string_view(number, static_cast<std::size_t>(r.ptr - number)))) return false;
      }
      return put("]");
    }
    default: return put("null");
  }
}

namespace {

// The fewest bytes a column's value takes as JSON text, known without
// reading the value itself: a blob's or a text's size is known before its
// bytes are produced (a zeroblob stays unexpanded).
std::size_t least_json_size(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)) + 2;
    case SQLITE_BLOB: {
      const auto len = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
      return len == 0 ? 2 : 2 * len + 1;  // "[" digit ("," digit)* "]"
    }
    default: return 4;
  }
}

}  // namespace

std::optional<std::string> run_sql(const Database& database, std::string_view sql, const Json& values, Collect collect,
                                   RunOutcome* out, std::size_t max_answer) {
  static const Json kNoValues = Json::array();
  const Json& vals = values.is_array() ? values : kNoValues;
  sqlite3* db = database.get();
  std::string_view rest = sql;
  bool first_row = true;
  if (collect == Collect::text) out->rows_text = "[";
  // The answer's size as JSON text so far: the text itself, or for rows
  // built as JSON the fewest bytes they would take once written.
  std::size_t answer_size = 1;
  auto too_large = [&](std::size_t more) { return more > max_answer || answer_size > max_answer - more; };
  while (!rest.empty()) {
    auto prepared = database.prepare(rest, &rest);
    if (!prepared.ok()) return prepared.error();
    Statement& stmt = prepared.value();
    if (!stmt) continue;  // only white space or a comment was left
    if (auto err = bind_all(db, stmt.get(), vals)) return err;
    const auto total_before = sqlite3_total_changes64(db);
    const int columns = sqlite3_column_count(stmt.get());
    // Each column's name as the start of its member, written once per statement.
    std::vector<std::string> keys;
    if (collect == Collect::text) {
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(stmt.get(), c);
        std::string key = c == 0 ? "{" : ",";
        append_json_string(key, name != nullptr ? name : "");
        key.push_back(':');
        keys.push_back(std::move(key));
      }
    }
    for (;;) {
      const int rc = sqlite3_step(stmt.get());
      if (rc == SQLITE_ROW) {
        if (collect == Collect::none) continue;
        // Every value is weighed before it is read, so a value that alone
        // passes the limit is never produced.
        if (too_large(first_row ? 2 : 3)) return answer_too_large_error(max_answer);
        if (collect == Collect::text) {
          std::string& text = out->rows_text;
          if (!first_row) text.push_back(',');
          first_row = false;
          if (columns == 0) text.push_back('{');
          for (int c = 0; c < columns; ++c) {
            const std::string& key = keys[static_cast<std::size_t>(c)];
            if (too_large(key.size() + least_json_size(stmt.get(), c) + 2)) {
              return answer_too_large_error(max_answer);
            }
            text.append(key);
            // Room is kept for the row's and the list's closing brackets.
            if (!append_column_json(text, stmt.get(), c, max_answer - 2)) return answer_too_large_error(max_answer);
            answer_size = text.size();
          }
          text.push_back('}');
          answer_size = text.size();
          continue;
        }
        answer_size += first_row ? 2 : 3;
        first_row = false;
        Json row = Json::object();
        for (int c = 0; c < columns; ++c) {
          const char* name = sqlite3_column_name(stmt.get(), c);
          const std::size_t least =
              std::char_traits<char>::length(name != nullptr ? name : "") + 4 + least_json_size(stmt.get(), c);
          if (too_large(least)) return answer_too_large_error(max_answer);
          answer_size += least;
          row[sanitize_utf8(name != nullptr ? name : "")] = column_json(stmt.get(), c);
        }
        out->rows.push_back(std::move(row));
        continue;
      }
      if (rc == SQLITE_DONE) break;
      // A value longer than the connection allows is refused by the engine
      // as it is made; for rows asked for, that is an answer past the limit.
      if (collect != Collect::none && (rc & 0xff) == SQLITE_TOOBIG &&
          max_answer <= static_cast<std::size_t>(kMaxValueBytes)) {
        return answer_too_large_error(max_answer);
      }
      return database_error(db);
    }
    // A statement that changed no row (a SELECT, BEGIN, CREATE ...) adds
    // nothing, even though the engine's count still shows an earlier one.
    if (sqlite3_total_changes64(db) != total_before) out->rows_affected += sqlite3_changes64(db);
  }
  if (collect == Collect::text) out->rows_text.push_back(']');
  out->last_insert_id = sqlite3_last_insert_rowid(db);
  return std::nullopt;
}

}  // namespace tavrune::shell::sql
