#include "lib/setup.h"

#include <pthread.h>

#include <chrono>
#include <memory>
#include <thread>

#include "monitor/monitor_config.h"
#include "monitor/monitor_service.h"
#include "monitor/monitor_state.h"
#include "platform/os_error.h"
#include "platform/paths.h"
#include "shell/app.h"
#include "shell/panic.h"
#include "store/migrations.h"

namespace tavrune {

namespace {

struct WatcherJob {
  backup::ProbeRoots roots;
  shell::AppHandle handle;
};

void* watch_drives(void* arg) {
  std::unique_ptr<WatcherJob> job(static_cast<WatcherJob*>(arg));
  backup::usb_watch(
      job->roots, [&](const backup::UsbDrive& d) { job->handle.emit("usb-detected", backup::to_json(d)); },
      [] {
        std::this_thread::sleep_for(std::chrono::seconds(backup::kWatchIntervalSeconds));
        return true;
      });
  return nullptr;
}

// Runs the USB watcher on a thread of its own for the life of the process;
// nobody waits for it.
void start_usb_watcher(shell::App& app, const backup::ProbeRoots& roots) {
  auto* job = new WatcherJob{roots, app.handle()};
  pthread_t thread;
  int rc = pthread_create(&thread, nullptr, watch_drives, job);
  if (rc != 0) {
    delete job;
    shell::panic("failed to spawn thread: " + platform::os_error_text(rc));
  }
  pthread_detach(thread);
}

}  // namespace

std::optional<std::string> setup(shell::App& app, const backup::ProbeRoots& drive_roots) {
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

  app.state().manage(std::make_shared<backup::ProbeRoots>(drive_roots));
  start_usb_watcher(app, drive_roots);
  return std::nullopt;
}

void teardown(shell::App& app) {
  if (auto state = app.state().get<monitor::MonitorState>()) monitor::shutdown_monitor(*state);
}

}  // namespace tavrune
