#pragma once
#include <set>
#include <string>
#include <vector>

namespace tavrune::config {

// Resolved at build time from permissions.json and capability-main.json.
const std::vector<std::string>& granted_windows();
const std::set<std::string>& granted_operations();
const std::vector<std::string>& opener_scope_patterns();

// Files of this folder carried into the program at build time.
const std::vector<unsigned char>& window_icon_rgba();
const std::string& updater_pubkey();

}  // namespace tavrune::config
