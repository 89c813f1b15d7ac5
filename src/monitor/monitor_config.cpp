/*
 * Loads and saves the service's settings as a small JSON file. On loading, the whole text passes
 * through a callback reader that tracks nesting and collects three top-level members; a callback
 * returning false ends the parse, and any refusal makes the load fall back to default settings.
 * Saving goes the other way: the settings become one line of JSON, the folder is made if needed,
 * and the file is replaced atomically. A reader holds the state of one parse, so each parse makes
 * a new one.
 */
#include "monitor/monitor_config.h"

#include <cstdint>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace tavrune::monitor {

namespace {

// A SAX pass rather than a parse into a value: the value would keep one of
// two repeated keys silently, and the whole file has to be refused then.
class ConfigReader {
 public:
  using json = nlohmann::json;
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  bool null() { return scalar(Kind::Other); }
  bool boolean(bool v) {
    if (at_top_member() && member_ == "enabled") {
      enabled_ = v;
      ++seen_enabled_;
      return true;
    }
    return scalar(Kind::Other);
  }
  // A negative number becomes UINT64_MAX, which fails the port's range check yet passes as an
  // ordinary number in a skipped member.
  bool number_integer(number_integer_t v) { return integer(v >= 0 ? static_cast<std::uint64_t>(v) : kNegative); }
  bool number_unsigned(number_unsigned_t v) { return integer(v); }
  // A port written as 8787.0 arrives here and is refused, though its value is whole.
  bool number_float(number_float_t, const string_t&) { return scalar(Kind::Other); }
  bool string(string_t& v) {
    if (at_top_member() && member_ == "pin") {
      pin_ = v;
      ++seen_pin_;
      return true;
    }
    return scalar(Kind::Other);
  }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) {
    if (depth() == 0) {
      // The outermost object is no member's value, so it skips the check that a nested one must
      // pass: {"port":{}} is refused there. The check has to run before the push, while the depth
      // is still that of the member.
      top_is_object_ = true;
    } else if (!scalar(Kind::Other)) {
      return false;
    }
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) {
    // Each open object has its own set, so {"a":{"x":1},"b":{"x":2}} passes, while a repeat inside
    // a skipped member still refuses the file.
    if (!keys_.back().insert(k).second) return false;  // a key given twice
    // Deeper keys leave the name alone; it stays that of the top-level member being read.
    if (depth() == 1) member_ = k;
    return true;
  }
  bool end_object() {
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (depth() == 0) return false;
    if (!scalar(Kind::Other)) return false;
    keys_.emplace_back();  // arrays have no keys; the level only counts depth
    return true;
  }
  bool end_array() {
    keys_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  std::optional<MonitorConfig> result() const {
    // Repeated keys have already ended the parse, so a count other than one here means the member
    // was missing.
    if (!top_is_object_ || seen_enabled_ != 1 || seen_port_ != 1 || seen_pin_ != 1) return std::nullopt;
    return MonitorConfig{enabled_, port_, pin_};
  }

 private:
  enum class Kind { Other };
  static constexpr std::uint64_t kNegative = UINT64_MAX;

  std::size_t depth() const { return keys_.size(); }
  bool at_top_member() const { return depth() == 1; }
  // A value that is not what its member must hold: fine for other members,
  // fatal for one of the three.
  bool scalar(Kind) {
    // Below the top level anything is accepted, since the enclosing member was checked when its
    // object or array opened. At depth 0 the whole text is a bare value such as 7, which is
    // refused.
    if (!at_top_member()) return depth() > 0;
    return member_ != "enabled" && member_ != "port" && member_ != "pin";
  }
  bool integer(std::uint64_t v) {
    if (at_top_member() && member_ == "port") {
      // Checked before the narrowing cast, which would turn 65536 into port 0.
      if (v > 65535) return false;
      port_ = static_cast<std::uint16_t>(v);
      ++seen_port_;
      return true;
    }
    return scalar(Kind::Other);
  }

  // One entry per open object or array, innermost last, so the size is the nesting depth.
  std::vector<std::set<std::string>> keys_;
  std::string member_;
  bool top_is_object_ = false;
  bool enabled_ = false;
  std::uint16_t port_ = 0;
  std::string pin_;
  int seen_enabled_ = 0, seen_port_ = 0, seen_pin_ = 0;
};

}  // namespace

std::string monitor_config_path() {
  auto dir = platform::app_data_dir();
  if (!dir) return kMonitorConfigFile;
  return platform::join_path(*dir, kMonitorConfigFile);
}

Result<MonitorConfig> parse_monitor_config(std::string_view text) {
  static const Error kRefused{"not a settings object"};
  // The JSON reader would skip a byte-order mark; the file never has one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF" || !platform::is_valid_utf8(text)) return kRefused;
  ConfigReader reader;
  try {
    // The last argument makes the parse strict: text after the closing brace is refused.
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true)) return kRefused;
  } catch (...) {
    return kRefused;
  }
  auto config = reader.result();
  if (!config) return kRefused;
  return *config;
}

std::string serialize_monitor_config(const MonitorConfig& config) {
  // The ordered kind keeps insertion order; the plain one would sort "pin" before "port".
  nlohmann::ordered_json j;
  j["enabled"] = config.enabled;
  j["port"] = config.port;
  j["pin"] = config.pin;
  // With the replace handler, ill-formed UTF-8 in the PIN becomes U+FFFD instead of making dump
  // throw, and the file stays valid UTF-8, which the parser insists on.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

MonitorConfig load_monitor_config(const std::string& path) {
  auto text = platform::read_file(path);
  if (!text) return MonitorConfig{};
  auto parsed = parse_monitor_config(*text);
  return parsed ? *parsed : MonitorConfig{};
}

std::optional<std::string> save_monitor_config(const std::string& path, const MonitorConfig& config) {
  auto slash = path.rfind('/');
  // A bare file name or a file directly under the root has no folder to create.
  if (slash != std::string::npos && slash > 0) {
    if (auto err = platform::create_dir_all(path.substr(0, slash))) return err;
  }
  return platform::write_file_atomic(path, serialize_monitor_config(config), platform::kOwnerOnlyFileMode);
}

}  // namespace tavrune::monitor
