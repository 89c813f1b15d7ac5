/*
 * Fills one shell::AppConfig by plain assignment, joining the header's constants, the main
 * window's fixed settings, the caller's asset table and the data declared in grant_data.h.
 */
#include "config/app_config.h"

#include "config/grant_data.h"

namespace tavrune::config {

shell::AppConfig build_app_config(shell::AssetTable assets) {
  shell::AppConfig c;
  c.package = {kProductName, kVersion, kIdentifier, kShortName};

  shell::WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = kProductName;
  w.width = 1280;
  w.height = 800;
  w.min_width = 1000;
  w.min_height = 700;
  w.center = true;
  w.resizable = w.closable = true;
  w.decorations = w.visible = w.focus = true;
  w.fullscreen = w.maximized = false;
  w.always_on_top = w.always_on_bottom = w.skip_taskbar = false;
  w.theme = std::nullopt;
  c.windows.push_back(std::move(w));

  c.assets = assets;
  c.csp = std::nullopt;
  c.page_script_order = {"dialog", "opener", "sql", "updater"};

  c.icon.width = 32;
  c.icon.height = 32;
  // The two iterators come from separate calls, so the accessor must give a reference to one and
  // the same vector; returning a copy from each call would make the pair invalid.
  c.icon.rgba.assign(window_icon_rgba().begin(), window_icon_rgba().end());

  c.grant = shell::Grant(granted_windows(), granted_operations());
  c.opener_scope = shell::UrlScope(opener_scope_patterns());

  c.updater.endpoints = {std::string("https://") + kUpdateHost + "/updates/latest.json"};
  c.updater.pubkey = updater_pubkey();
  return c;
}

}  // namespace tavrune::config
