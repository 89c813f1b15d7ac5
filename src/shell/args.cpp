/*
 * Reads typed arguments out of a call's payload and words the rejections. The takers check in one
 * order: bytes payload, missing key, type and, for u16, range; the first failure becomes the error
 * of the Result. The texts are built in layers: describe_found names the JSON value,
 * arg_type_error sets it against the expected type, and arg_error adds the key and command.
 */
#include "shell/args.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavrune::shell {

namespace {

Error missing(const std::string& command, const std::string& key) {
  return Error{arg_error(command, key, "command " + command + " missing required key " + key)};
}

Error bytes_payload(const std::string& command, const std::string& key) {
  return Error{
      arg_error(command, key,
                "command " + command + " expected a value for key " + key + " but the IPC call used a bytes payload")};
}

Error invalid_type(const std::string& command, const std::string& key, const Json& found, const std::string& expected) {
  return Error{arg_type_error(command, key, found, expected)};
}

// Takes the number as text so the signed and unsigned branches of take_u16 share it: 70000 gives
// "invalid value: integer `70000`, expected u16".
Error out_of_range(const std::string& command, const std::string& key, const std::string& number) {
  return Error{arg_error(command, key, "invalid value: integer `" + number + "`, expected u16")};
}

// Shortest text that reads back as the same double, never in exponent form;
// whole values keep ".0" (8080.0, 1.5, 0.1).
std::string format_float(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Fixed notation can be long: the largest double has 309 digits before the point, and tiny
  // values need over 300 after it.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string quote_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Looks the key up; a payload that is not an object has no keys.
const Json* member(const Payload& p, const std::string& key) {
  if (!p.json.is_object()) return nullptr;
  auto it = p.json.find(key);
  if (it == p.json.end()) return nullptr;
  // Points into the payload, so it holds only while the payload lives unchanged.
  return &*it;
}

}  // namespace

std::string arg_error(const std::string& command, const std::string& key, const std::string& what) {
  return "invalid args `" + key + "` for command `" + command + "`: " + what;
}

std::string arg_type_error(const std::string& command, const std::string& key, const Json& found,
                           const std::string& expected) {
  return arg_error(command, key, "invalid type: " + describe_found(found) + ", expected " + expected);
}

std::string describe_found(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // Parsed JSON stores -5 as number_integer and 5 as number_unsigned. Each is read in its own
    // type, so values above the int64 range keep their digits.
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + format_float(v.get<double>()) + "`";
    case Json::value_t::string: return "string " + quote_string(v.get<std::string>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "unit";
  }
}

Result<std::string> take_text(const Payload& p, const std::string& command, const std::string& key) {
  // Asked before the key lookup, so the error names the payload form instead of reporting a
  // missing key.
  if (p.is_bytes) return bytes_payload(command, key);
  const Json* v = member(p, key);
  if (v == nullptr) return missing(command, key);
  if (!v->is_string()) return invalid_type(command, key, *v, "a string");
  return v->get<std::string>();
}

Result<bool> take_bool(const Payload& p, const std::string& command, const std::string& key) {
  if (p.is_bytes) return bytes_payload(command, key);
  const Json* v = member(p, key);
  if (v == nullptr) return missing(command, key);
  if (!v->is_boolean()) return invalid_type(command, key, *v, "a boolean");
  return v->get<bool>();
}

Result<std::uint16_t> take_u16(const Payload& p, const std::string& command, const std::string& key) {
  if (p.is_bytes) return bytes_payload(command, key);
  const Json* v = member(p, key);
  if (v == nullptr) return missing(command, key);
  // Must come before the is_number_integer branch, which is true for unsigned values too:
  // 18446744073709551615 read as int64 would be reported as -1.
  if (v->is_number_unsigned()) {
    auto n = v->get<std::uint64_t>();
    if (n > 65535) return out_of_range(command, key, std::to_string(n));
    return static_cast<std::uint16_t>(n);
  }
  if (v->is_number_integer()) {
    auto n = v->get<std::int64_t>();
    if (n < 0 || n > 65535) return out_of_range(command, key, std::to_string(n));
    return static_cast<std::uint16_t>(n);
  }
  // Floating-point numbers end here even when whole: 8080.0 is rejected as "invalid type: floating
  // point `8080.0`, expected u16".
  return invalid_type(command, key, *v, "u16");
}

Result<std::optional<std::string>> take_optional_text(const Payload& p, const std::string& command,
                                                      const std::string& key) {
  if (p.is_bytes) return bytes_payload(command, key);
  const Json* v = member(p, key);
  // The optional is spelled out because std::nullopt would need two conversions to become a
  // Result. An empty string is a present value, not an absent one.
  if (v == nullptr || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return invalid_type(command, key, *v, "a string");
  return std::optional<std::string>(v->get<std::string>());
}

}  // namespace tavrune::shell
