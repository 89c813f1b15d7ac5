#pragma once
#include <optional>
#include <string>

namespace tavrune::platform {

// 64 hexadecimal digits from the system's random source (256 bits), for a
// secret that only its holder can name; nothing when the source fails.
std::optional<std::string> random_token();

}  // namespace tavrune::platform
