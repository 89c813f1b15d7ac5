#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/permissions.h"

namespace tavrune::shell {

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string short_name;
};

struct WindowConfig {
  std::string label;
  std::string url;  // page of the application, e.g. "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height, max_width, max_height;
  bool center = false;
  bool resizable = true, closable = true;
  bool decorations = true, visible = true, focus = true;
  bool fullscreen = false, maximized = false;
  bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
  std::optional<std::string> theme;  // nullopt: follow the system
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of the two-line public key file
};

// The fixed description of the application the shell is built with.
struct AppConfig {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  AssetTable assets;
  std::optional<std::string> csp;  // none: no policy is added to served pages
  // Facility names whose page scripts are injected, in this order, after the core script.
  std::vector<std::string> page_script_order;
  WindowIcon icon;
  Grant grant;
  UrlScope opener_scope;
  UpdaterSettings updater;

  const WindowConfig* window(const std::string& label) const {
    for (const auto& w : windows) {
      if (w.label == label) return &w;
    }
    return nullptr;
  }
};

}  // namespace tavrune::shell
