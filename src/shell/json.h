#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace tavrune::shell {
// Member order is data on the IPC path (rows, settings, statuses), so every
// JSON value the shell handles keeps insertion order.
using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects a JSON text from the page may
// have. Copying, printing and comparing a value recurse once per level, so
// a text nested tens of thousands deep would overflow the stack; no real
// call comes near this bound.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Reads a JSON text from outside the host (a page's call, a request body)
// as Json::parse does: members in their order, a repeated key in its first
// place with the last value. Unlike Json::parse, the time stays linear
// however many members an object has. The error names the text as
// `what` ("the request body"): "<what> is not valid JSON" or "<what> is
// nested deeper than 512 levels"; nothing deeper than the bound is ever built.
// A lone UTF-16 surrogate escape in a string ("\ud800", as the page's
// JSON.stringify writes one) reads as U+FFFD instead of failing the text.
Result<Json> parse_json(std::string_view text, std::string_view what);

// The error parse_json gives for a text nested deeper than kMaxJsonDepth.
std::string too_deep_error(std::string_view what);
}  // namespace tavrune::shell
