#pragma once
#include <string>
#include <vector>

#include "generated/version.h"
#include "platform/paths.h"
#include "shell/assets.h"
#include "shell/config.h"

namespace tavrune::config {

inline constexpr const char* kProductName = "Tavrune Manager";
// The identifier also names the application data folder, which the
// platform layer resolves; it is written once, there.
inline constexpr const char* kIdentifier = platform::kAppIdentifier;
inline constexpr const char* kShortName = "tavrune-manager";

// The host the updater asks for "/updates/latest.json".
inline constexpr const char* kUpdateHost = "updates.tavrunemanager.com";

// Builds the complete application configuration around the embedded assets.
shell::AppConfig build_app_config(shell::AssetTable assets);

}  // namespace tavrune::config
