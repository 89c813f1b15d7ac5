#pragma once
#include <nlohmann/json.hpp>

namespace tavrune::shell {
// Member order is data on the IPC path (rows, settings, statuses), so every
// JSON value the shell handles keeps insertion order.
using Json = nlohmann::ordered_json;
}  // namespace tavrune::shell
