#include "lib/setup.h"

#include <memory>

#include "monitor/monitor_config.h"
#include "monitor/monitor_service.h"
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

  // The consultation settings: the defaults (service off) when the file is
  // missing or not a settings object; the file is left as it is.
  monitor::MonitorConfig config = monitor::load_monitor_config(monitor::monitor_config_path());

  auto state = std::make_shared<monitor::MonitorState>(db_path, config);
  app.state().manage(state);
  if (config.enabled) monitor::apply_monitor_config(*state, config);

  // Starting the USB watcher thread belongs here, after the state is in place.
  return std::nullopt;
}

}  // namespace tavrune
