#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavrune::monitor {

// The values the consultation service answers with. Objects keep their
// members sorted by key, byte by byte, which is the order the answers show.
using Value = nlohmann::json;

// Writes `v` compactly: strings as UTF-8 with only the quotation mark, the
// backslash and control characters escaped (any bytes that are not UTF-8
// become U+FFFD, so writing never fails); integers in decimal; a real in the
// shortest form that reads back the same, always with a decimal point or an
// exponent (12.0); a real that is not finite as null. Never throws but for
// lack of memory.
std::string to_json_text(const Value& v);

// Appends `raw` as to_json_text writes a string: read as UTF-8 the lossy
// way, then quoted and escaped.
void append_json_text(std::string& out, std::string_view raw);

// Appends a real as to_json_text writes one.
void append_json_real(std::string& out, double d);

}  // namespace tavrune::monitor
