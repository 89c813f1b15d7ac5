#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/result.h"
#include "shell/ipc.h"

namespace tavrune::shell {

// Taking a command's arguments out of its payload, with the exact rejection
// texts the page relies on. Each taker gives the value, or the whole
// rejection text as its error.
Result<std::string> take_text(const Payload& p, const std::string& command, const std::string& key);
Result<bool> take_bool(const Payload& p, const std::string& command, const std::string& key);
Result<std::uint16_t> take_u16(const Payload& p, const std::string& command, const std::string& key);
// A missing key or null is "absent" (ok with no value), not an error.
Result<std::optional<std::string>> take_optional_text(const Payload& p, const std::string& command,
                                                      const std::string& key);

// The one form of every argument rejection:
// "invalid args `<key>` for command `<command>`: <what>".
std::string arg_error(const std::string& command, const std::string& key, const std::string& what);
// The same for a value of the wrong type: "invalid type: <found>, expected <expected>".
std::string arg_type_error(const std::string& command, const std::string& key, const Json& found,
                           const std::string& expected);

// How an unexpected JSON value is named in a rejection: integer `5`,
// string "abc", floating point `1.5`, boolean `true`, null, sequence, map.
std::string describe_found(const Json& v);

}  // namespace tavrune::shell
