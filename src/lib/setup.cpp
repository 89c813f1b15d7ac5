#include "lib/setup.h"

#include <memory>

#include "monitor/monitor_state.h"
#include "platform/paths.h"
#include "shell/app.h"
#include "store/migrations.h"

namespace tavrune {

std::optional<std::string> setup(shell::App& app) {
  auto dir = platform::app_data_dir();
  if (!dir) return std::string("unknown path");
  if (auto err = platform::create_owner_only_dir(*dir)) return err;

  std::string db_path = platform::join_path(*dir, store::kShopDatabaseFile);

  // The consultation settings are read from "monitor-config.json" once the
  // consultation service exists; until then the defaults (service off) hold.
  monitor::MonitorConfig config;

  app.state().manage(std::make_shared<monitor::MonitorState>(db_path, config));

  // Starting the consultation server (when enabled) and the USB watcher
  // thread belong here, after the state is in place.
  return std::nullopt;
}

}  // namespace tavrune
