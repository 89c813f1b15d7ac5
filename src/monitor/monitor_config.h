#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "monitor/monitor_state.h"
#include "platform/result.h"

namespace tavrune::monitor {

inline constexpr const char* kMonitorConfigFile = "monitor-config.json";

// The settings file's full path: the application data folder joined with
// "monitor-config.json", or the bare name (the current folder) when the
// folder cannot be resolved.
std::string monitor_config_path();

// Reads the settings file's text: one JSON object holding `enabled` (a
// boolean), `port` (an integer from 0 to 65535) and `pin` (a string), each
// exactly once; other members are skipped with their value. Anything else
// (a byte-order mark, text that is not UTF-8, a key given twice at any
// level, a wrong type, a fraction, trailing text) is refused as a whole, so
// the caller falls back to the defaults for all three fields.
Result<MonitorConfig> parse_monitor_config(std::string_view text);

// The file's content: the compact object with `enabled`, `port` and `pin` in
// that order, no white space and no line end.
std::string serialize_monitor_config(const MonitorConfig& config);

// The settings stored at `path`, or the defaults when the file is missing,
// unreadable or not a settings object. Nothing is logged or written.
MonitorConfig load_monitor_config(const std::string& path);

// Creates the file's folder when missing, then writes the file atomically,
// readable by its owner only (it holds the PIN). The OS error text on failure,
// the previous file left whole.
std::optional<std::string> save_monitor_config(const std::string& path, const MonitorConfig& config);

}  // namespace tavrune::monitor
