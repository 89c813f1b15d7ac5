#pragma once
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/config.h"

namespace tavrune::config {

inline constexpr const char* kProductName = "Tavrune Manager";
inline constexpr const char* kVersion = "1.0.16";
inline constexpr const char* kIdentifier = "com.tavrunemanager.stock";
inline constexpr const char* kShortName = "tavrune-manager";
inline constexpr const char* kDescription = "Gestion de stock, factures et devis";

// The host the updater asks for "/updates/latest.json".
inline constexpr const char* kUpdateHost = "updates.tavrunemanager.com";

// Builds the complete application configuration around the embedded assets.
shell::AppConfig build_app_config(shell::AssetTable assets, std::vector<std::string> script_hashes);

}  // namespace tavrune::config
