#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrune::platform {

// Writes `content` to `path` atomically: a temporary file in the same folder
// ("<name>.tmp-" and six letters or digits), flushed and fsynced, then
// renamed over the target. A failure leaves any existing file whole and
// removes the temporary file; temporaries that earlier writes to the same
// target left behind (a killed process) are removed first. Returns the OS
// error text on failure.
std::optional<std::string> write_file_atomic(const std::string& path, std::string_view content, unsigned mode = 0644);

// Removes from `dir` the temporaries that killed writes left behind for any
// target whose file name `is_target` accepts: plain files named as a write's
// temporary ("<target>.tmp-" and six letters or digits), never a link, a
// folder or a temporary locked by a write still in progress. For files that
// get a new name at each write, where a write to the same target never
// comes to clear them.
void remove_stale_temporaries_in(const std::string& dir, const std::function<bool(std::string_view)>& is_target);

// Reads a whole file. On failure returns the OS error text in `error`.
std::optional<std::string> read_file(const std::string& path, std::string* error = nullptr);

}  // namespace tavrune::platform
