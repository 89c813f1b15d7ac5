#include "shell/sql/json_fields.h"

#include <algorithm>
#include <cstring>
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
  if (p == nullptr) {
    sqlite3_result_null(ctx);
    return;
  }
  const std::string_view text(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  // A result longer than the connection's longest value would be refused by
  // the engine, and the whole statement with it; the row is NULL instead,
  // found before more than that is ever held.
  const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
  BoundedBuffer out(static_cast<std::size_t>(std::max(limit, 0)));
  if (!json_fields(text, names, out)) {
    sqlite3_result_null(ctx);
    return;
  }
  const std::size_t size = out.view().size();
  sqlite3_result_text64(ctx, out.release(), size, sqlite3_free, SQLITE_UTF8);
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

bool BoundedBuffer::append(std::string_view bytes) {
  if (bytes.size() > limit_ - size_) return false;
  const std::size_t need = size_ + bytes.size();
  if (need > capacity_) {
    // The room doubles, as a string's does, but stops at the limit.
    constexpr std::size_t kFirstRoom = 256;
    const std::size_t doubled = capacity_ > limit_ / 2 ? limit_ : std::max(capacity_ * 2, kFirstRoom);
    const std::size_t room = std::min(std::max(doubled, need), limit_);
    void* grown = sqlite3_realloc64(data_, room);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = room;
  }
  if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ = need;
  return true;
}

char* BoundedBuffer::release() {
  char* bytes = data_;
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  return bytes;
}

bool json_fields(std::string_view text, const std::vector<std::string_view>& names, BoundedBuffer& out) {
  Reader r(text);
  if (!r.take('[') || !out.push_back('[')) return false;
  bool first_object = true;
  std::vector<std::string_view> values(names.size());
  std::string name;
  r.skip_space();
  if (!r.done() && r.peek() == ']') {
    r.take(']');
  } else {
    for (;;) {
      r.skip_space();
      if (r.done()) return false;
      if (r.peek() != '{') {
        if (!r.value()) return false;
      } else {
        r.take('{');
        for (auto& v : values) v = std::string_view();
        r.skip_space();
        if (!r.done() && r.peek() == '}') {
          r.take('}');
        } else {
          for (;;) {
            name.clear();
            if (!r.member_name(&name)) return false;
            r.skip_space();
            const std::size_t start = r.at();
            if (!r.value()) return false;
            for (std::size_t k = 0; k < names.size(); ++k) {
              if (names[k] == name) values[k] = text.substr(start, r.at() - start);
            }
            if (r.take(',')) continue;
            if (r.take('}')) break;
            return false;
          }
        }
        if (!out.append(first_object ? "[" : ",[")) return false;
        first_object = false;
        for (std::size_t k = 0; k < values.size(); ++k) {
          if (k > 0 && !out.push_back(',')) return false;
          if (!out.append(values[k].empty() ? std::string_view("null") : values[k])) return false;
        }
        if (!out.push_back(']')) return false;
      }
      if (r.take(',')) continue;
      if (r.take(']')) break;
      return false;
    }
  }
  r.skip_space();
  return r.done() && out.push_back(']');
}

int register_json_fields(sqlite3* db) {
  return sqlite3_create_function_v2(db, "json_fields", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, json_fields_function, nullptr, nullptr, nullptr);
}

}  // namespace tavrune::shell::sql
