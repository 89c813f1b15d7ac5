/*
 * Builds JSON text by appending to one caller-owned string, so nested values need no strings of
 * their own to be joined. A recursive walk picks the writing by the value's type and sends reals,
 * strings and object keys through the two public appenders, so text written piecemeal through
 * those matches what the walk gives.
 */
#include "monitor/json_text.h"

#include <charconv>
#include <cmath>

#include "platform/utf8.h"
#include "shell/sql/statements.h"

namespace tavrune::monitor {

void append_json_text(std::string& out, std::string_view raw) {
  // Both read well-formed UTF-8 alike; only ill-formed bytes need the lossy
  // reading first, which turns each maximal ill-formed part into one U+FFFD.
  if (platform::is_valid_utf8(raw)) {
    shell::sql::append_json_string(out, raw);
  } else {
    shell::sql::append_json_string(out, platform::decode_utf8_lossy(raw));
  }
}

void append_json_real(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double, at
  // most 24 characters, so the buffer cannot run out.
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  auto e = text.find('e');
  if (e != std::string_view::npos) {
    // "1e+21" and "1e-07" read back the same as the shorter "1e21", "1e-7".
    out.append(text.substr(0, e + 1));
    std::string_view exp = text.substr(e + 1);
    // Traced for 1e-07: "1e" is already out, the minus is written, and the loop below strips "07"
    // to "7", always leaving one digit.
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      if (exp[0] == '-') out += '-';
      exp.remove_prefix(1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
    out.append(exp);
  } else {
    out.append(text);
    // A whole number comes out bare, so 3.0 gives "3" and gets ".0" to stay a real for the reader.
    if (text.find('.') == std::string_view::npos) out += ".0";
  }
}

namespace {

void write_value(std::string& out, const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
    // None of these three has a JSON form of its own except null, which keeps the text around it
    // valid.
    case Value::value_t::binary: out += "null"; break;
    case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Value::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    // Kept apart from the signed case because values above 9223372036854775807 do not fit in
    // int64_t.
    case Value::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case Value::value_t::number_float: append_json_real(out, v.get<double>()); break;
    case Value::value_t::string: append_json_text(out, v.get_ref<const std::string&>()); break;
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        write_value(out, item);
      }
      out += ']';
      break;
    }
    case Value::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.items()) {
        if (!first) out += ',';
        first = false;
        append_json_text(out, key);
        out += ':';
        write_value(out, item);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

std::string to_json_text(const Value& v) {
  std::string out;
  write_value(out, v);
  return out;
}

}  // namespace tavrune::monitor
