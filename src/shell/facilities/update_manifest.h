#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "shell/json.h"

namespace tavrune::shell {

// The platform entry of the update manifest that this build installs.
inline constexpr const char* kUpdatePlatform = "linux-x86_64";

// major.minor.patch, each a run of digits, with one leading "v" allowed.
std::optional<std::array<unsigned long, 3>> parse_release_version(std::string_view text);

// What the update server offers for this platform.
struct UpdateManifest {
  std::string version;
  std::string notes;                    // empty when the manifest has none
  std::optional<std::string> pub_date;  // as the manifest gives it
  std::string url;
  std::string signature;  // base64 of the signature file
};

// Reads the manifest {"version","notes","pub_date","platforms":{"linux-x86_64":
// {"url","signature"}}}; the error says what is wrong with it.
Result<UpdateManifest> parse_update_manifest(std::string_view body);

// True when `offered` is a strictly newer release than `running`; a version
// that is not a release version is never newer.
bool is_newer_release(std::string_view offered, std::string_view running);

}  // namespace tavrune::shell
