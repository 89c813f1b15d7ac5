#include "shell/sql/json_fields.h"

#include <cstddef>
#include <new>
#include <string>

#include "platform/utf8.h"

namespace tavrune::shell::sql {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A strict JSON reader over the text, never building a document: it only
// checks the grammar and marks where values stand. Nesting is kept on an
// explicit stack, so a deeply nested text cannot exhaust the thread's stack.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  std::size_t at() const { return i_; }
  bool done() const { return i_ >= s_.size(); }
  char peek() const { return s_[i_]; }

  void skip_space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  bool take(char c) {
    skip_space();
    if (i_ >= s_.size() || s_[i_] != c) return false;
    ++i_;
    return true;
  }

  // A string at the reader; with `name`, the characters it stands for once
  // its escapes are read, in UTF-8, read as json_fields compares names.
  bool string(std::string* name = nullptr) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const auto byte = static_cast<unsigned char>(s_[i_]);
      if (byte == '"') {
        ++i_;
        return true;
      }
      if (byte < 0x20) return false;
      if (byte != '\\') {
        if (name == nullptr || byte < 0x80) {
          if (name != nullptr) name->push_back(static_cast<char>(byte));
          ++i_;
          continue;
        }
        const std::size_t start = i_;
        char32_t cp = 0;
        if (platform::decode_utf8(s_, i_, cp)) {
          name->append(s_.substr(start, i_ - start));
        } else {
          name->append(kReplacement);
          ++i_;
        }
        continue;
      }
      if (++i_ >= s_.size()) return false;
      char decoded = 0;
      switch (s_[i_++]) {
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        case '/': decoded = '/'; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u': {
          char32_t unit = 0;
          if (!hex_unit(i_, unit)) return false;
          i_ += 4;
          if (name != nullptr) append_utf8(*name, escaped_character(unit));
          continue;
        }
        default: return false;
      }
      if (name != nullptr) name->push_back(decoded);
    }
    return false;
  }

  bool number() {
    const std::size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size()) return false;
    if (s_[i_] == '0') {
      ++i_;
    } else if (digit()) {
      while (digit()) ++i_;
    } else {
      return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digit()) return false;
      while (digit()) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digit()) return false;
      while (digit()) ++i_;
    }
    return i_ > start;
  }

  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  // One whole value of any kind, from the first non-space byte.
  bool value() {
    std::vector<char> open;  // the closing bracket each open container waits for
    for (;;) {
      skip_space();
      if (i_ >= s_.size()) return false;
      const char c = s_[i_];
      if (c == '[' || c == '{') {
        ++i_;
        skip_space();
        const char close = c == '[' ? ']' : '}';
        if (i_ < s_.size() && s_[i_] == close) {
          ++i_;
        } else {
          open.push_back(close);
          if (close == '}' && !member_name()) return false;
          continue;
        }
      } else if (c == '"') {
        if (!string()) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (!number()) return false;
      } else if (!(word("true") || word("false") || word("null"))) {
        return false;
      }
      // A value ended: close what it ends, or go on to the next one.
      for (;;) {
        if (open.empty()) return true;
        skip_space();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == ',') {
          ++i_;
          if (open.back() == '}' && !member_name()) return false;
          break;
        }
        if (s_[i_] != open.back()) return false;
        ++i_;
        open.pop_back();
      }
    }
  }

  // A member's name and its colon.
  bool member_name(std::string* name = nullptr) {
    skip_space();
    return string(name) && take(':');
  }

 private:
  bool digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }

  // The four hexadecimal digits of a \u escape, from `at`.
  bool hex_unit(std::size_t at, char32_t& unit) const {
    if (at > s_.size() || s_.size() - at < 4) return false;
    unit = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const char h = s_[k];
      unit <<= 4;
      if (h >= '0' && h <= '9') unit |= static_cast<char32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') unit |= static_cast<char32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') unit |= static_cast<char32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  // The character a \u escape stands for, the reader past it: with the low
  // surrogate escaped right after a high one, the two make one character,
  // taken together; a surrogate on its own is U+FFFD.
  char32_t escaped_character(char32_t unit) {
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    char32_t low = 0;
    if (unit <= 0xDBFF && i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u' && hex_unit(i_ + 2, low) &&
        low >= 0xDC00 && low <= 0xDFFF) {
      i_ += 6;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return 0xFFFD;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

void answer(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    sqlite3_result_null(ctx);
    return;
  }
  std::vector<std::string_view> names;
  for (int k = 1; k < argc; ++k) {
    if (sqlite3_value_type(argv[k]) != SQLITE_TEXT) {
      sqlite3_result_error(ctx, "json_fields: the names must be texts", -1);
      return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[k]));
    names.emplace_back(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[k])));
  }
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int len = sqlite3_value_bytes(argv[0]);
  auto result = p == nullptr ? std::nullopt : json_fields(std::string_view(p, static_cast<std::size_t>(len)), names);
  if (!result) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_text64(ctx, result->data(), result->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void json_fields_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // No exception may unwind through the engine: a failed allocation is its
  // own out-of-memory error.
  try {
    answer(ctx, argc, argv);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

std::optional<std::string> json_fields(std::string_view text, const std::vector<std::string_view>& names) {
  Reader r(text);
  std::string out = "[";
  bool first_object = true;
  std::vector<std::string_view> values(names.size());
  std::string name;
  if (!r.take('[')) return std::nullopt;
  r.skip_space();
  if (!r.done() && r.peek() == ']') {
    r.take(']');
  } else {
    for (;;) {
      r.skip_space();
      if (r.done()) return std::nullopt;
      if (r.peek() != '{') {
        if (!r.value()) return std::nullopt;
      } else {
        r.take('{');
        for (auto& v : values) v = std::string_view();
        r.skip_space();
        if (!r.done() && r.peek() == '}') {
          r.take('}');
        } else {
          for (;;) {
            name.clear();
            if (!r.member_name(&name)) return std::nullopt;
            r.skip_space();
            const std::size_t start = r.at();
            if (!r.value()) return std::nullopt;
            for (std::size_t k = 0; k < names.size(); ++k) {
              if (names[k] == name) values[k] = text.substr(start, r.at() - start);
            }
            if (r.take(',')) continue;
            if (r.take('}')) break;
            return std::nullopt;
          }
        }
        if (!first_object) out.push_back(',');
        first_object = false;
        out.push_back('[');
        for (std::size_t k = 0; k < values.size(); ++k) {
          if (k > 0) out.push_back(',');
          if (values[k].empty()) out.append("null");
          else out.append(values[k]);
        }
        out.push_back(']');
      }
      if (r.take(',')) continue;
      if (r.take(']')) break;
      return std::nullopt;
    }
  }
  r.skip_space();
  if (!r.done()) return std::nullopt;
  out.push_back(']');
  return out;
}

int register_json_fields(sqlite3* db) {
  return sqlite3_create_function_v2(db, "json_fields", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, json_fields_function, nullptr, nullptr, nullptr);
}

}  // namespace tavrune::shell::sql
