#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tavrune::shell {

// The one file an update package holds.
inline constexpr const char* kPackagedProgram = "tavrune-manager";

// Reads an update package: a gzip-compressed tar archive holding exactly one
// regular file named "tavrune-manager" and nothing else (no folders, links,
// extended headers or trailing data). Gives that file's bytes, at most
// `max_size` of them; anything else is refused with the reason.
Result<std::string> unpack_update_package(std::string_view package, std::size_t max_size);

// Replaces the executable at `target` with `program`: the new file is created
// exclusively beside it, written, flushed to disk, made 0755 and renamed over
// the target. On any failure (a folder that cannot be written, a full disk)
// the old file is left whole and the error text is given.
std::optional<std::string> replace_executable(const std::string& target, std::string_view program);

}  // namespace tavrune::shell
