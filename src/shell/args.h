#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "shell/ipc.h"

namespace tavrune::shell {

// Taking a command's arguments out of its payload, with the exact rejection
// texts the page relies on. Each taker gives the value, or the whole
// rejection text in `error`.
template <typename T>
struct Arg {
  std::optional<T> value;
  std::string error;
  bool ok() const { return error.empty(); }
};

Arg<std::string> take_text(const Payload& p, const std::string& command, const std::string& key);
Arg<bool> take_bool(const Payload& p, const std::string& command, const std::string& key);
Arg<std::uint16_t> take_u16(const Payload& p, const std::string& command, const std::string& key);
// A missing key or null is "absent" (ok with no value), not an error.
Arg<std::string> take_optional_text(const Payload& p, const std::string& command, const std::string& key);

// How an unexpected JSON value is named in a rejection: integer `5`,
// string "abc", floating point `1.5`, boolean `true`, null, sequence, map.
std::string describe_found(const Json& v);

}  // namespace tavrune::shell
