#include "config/app_config.h"

#include "config/grant_data.h"

namespace tavrune::config {

shell::AppConfig build_app_config(shell::AssetTable assets, std::vector<std::string> script_hashes) {
  shell::AppConfig c;
  c.package = {kProductName, kVersion, kIdentifier, kShortName, kDescription};

  shell::WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = kProductName;
  w.width = 1280;
  w.height = 800;
  w.min_width = 1000;
  w.min_height = 700;
  w.center = true;
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.decorations = w.visible = w.focus = true;
  w.fullscreen = w.maximized = w.transparent = false;
  w.always_on_top = w.always_on_bottom = w.skip_taskbar = false;
  w.drag_drop = true;
  w.theme = std::nullopt;
  c.windows.push_back(std::move(w));

  c.frontend_dist = "../dist";
  c.assets = assets;
  c.script_hashes = std::move(script_hashes);
  c.global_script_interface = true;
  c.csp = std::nullopt;
  c.page_script_order = {"dialog", "opener", "sql", "updater"};

  c.icon.width = 32;
  c.icon.height = 32;
  c.icon.rgba.assign(window_icon_rgba().begin(), window_icon_rgba().end());

  c.grant = shell::Grant(granted_windows(), granted_operations());
  c.opener_scope = shell::UrlScope(opener_scope_patterns());

  c.updater.endpoints = {std::string("https://") + kUpdateHost + "/updates/latest.json"};
  c.updater.pubkey = updater_pubkey();
  c.updater.windows_install_mode = "passive";

  c.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png"};
  c.packaging.desktop_entry = "tavrune-manager.desktop";
  return c;
}

}  // namespace tavrune::config
