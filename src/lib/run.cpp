/*
 * Puts the application together, runs the given backend's event loop and takes everything down
 * again. The facilities and hooks are registered first, the configuration is then built on a
 * separate thread, and the two are joined into the app. After the loop the order is fixed:
 * teardown, app shutdown, then either the exit code or a switch to an updated program.
 */
#include "lib/run.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "config/app_config.h"
#include "lib/dispatcher.h"
#include "lib/setup.h"
#include "platform/os_error.h"
#include "platform/paths.h"
#include "shell/app.h"
#include "shell/facilities/dialog.h"
#include "shell/facilities/opener.h"
#include "shell/facilities/updater.h"
#include "shell/panic.h"
#include "shell/sql/sql_facility.h"
#include "store/migrations.h"

namespace tavrune {

namespace {

constexpr std::size_t kContextStack = 8u * 1024u * 1024u;

// Lives on the waiting thread's stack, which is valid because that thread joins before leaving the
// function. It is read only after the join, so it needs no lock.
struct ContextJob {
  std::optional<shell::AppConfig> config;
  bool panicked = false;
};

void* build_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // An exception that left a thread's start function would end the process, so it is recorded as a
  // flag for the waiting thread to report.
  try {
    job->config = config::build_app_config(shell::embedded_assets());
  } catch (...) {
    job->panicked = true;
  }
  return nullptr;
}

// Builds the application configuration on a thread of its own with an 8 MiB
// stack and waits for it.
shell::AppConfig build_config_on_context_thread() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number and does not set errno, so rc is what gets translated.
  if (rc != 0) shell::panic("unable to create thread with 8MiB stack: " + platform::os_error_text(rc));
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (job.panicked || !job.config) {
    std::fprintf(stderr, "the generated application context panicked during its creation\n");
    std::fflush(stderr);
    // _Exit runs no exit handlers or static destructors and need not flush streams, hence the
    // explicit flush above.
    std::_Exit(101);
  }
  return std::move(*job.config);
}

}  // namespace

int run_with(std::unique_ptr<shell::Backend> backend, shell::UpdaterOptions updater_options,
             const backup::ProbeRoots& drive_roots, bool open_shop_database_early) {
  shell::Builder builder;
  auto updater_facility = std::make_unique<shell::UpdaterFacility>(std::move(updater_options));
  // Taken before ownership moves to the builder, since the unique_ptr is empty afterwards and
  // restart_path is needed after the loop. The same goes for `sql` below.
  shell::UpdaterFacility* updater = updater_facility.get();
  builder.plugin(std::make_unique<shell::OpenerFacility>());
  builder.plugin(std::make_unique<shell::DialogFacility>());
  builder.plugin(std::move(updater_facility));
  auto sql_facility = std::make_unique<shell::SqlFacility>(
      shell::SqlFacility::MigrationMap{{store::kShopDatabaseAddress, store::schema_migrations()}},
      [] { return platform::app_data_dir(); });
  shell::SqlFacility* sql = sql_facility.get();
  builder.plugin(std::move(sql_facility));
  builder.setup([drive_roots](shell::App& app) { return setup(app, drive_roots); });
  builder.invoke_handler([](shell::App& app, shell::Call& call) { return invoke_handler(app, call); });

  shell::AppConfig config = build_config_on_context_thread();

  std::unique_ptr<shell::App> app;
  try {
    app = builder.build(std::move(config), *backend);
  } catch (const std::exception& e) {
    shell::panic(std::string("error while running the application: ") + e.what());
  }
  // A failure here is logged by the facility; the page's load tries again
  // and shows it.
  if (open_shop_database_early) sql->load(store::kShopDatabaseAddress, [](shell::SqlResult) {});
  int code = backend->run(*app);
  // Comes before shutdown because it finds the monitor service through the app's state.
  teardown(*app);
  app->shutdown();
  auto restart = updater->restart_path();
  if (restart) {
    // A successful execv runs no destructors, so the app has to be destroyed here.
    app.reset();
    // The new program starts with the signal dispositions a fresh process has.
    std::signal(SIGPIPE, SIG_DFL);
    char* argv[] = {restart->data(), nullptr};
    ::execv(restart->c_str(), argv);
    // execv returns only when it fails. The app is gone by then, so all that is left is to report
    // the error and exit with 1.
    std::fprintf(stderr, "the updated program could not be started: %s\n", platform::os_error_text(errno).c_str());
    return 1;
  }
  return code;
}

}  // namespace tavrune
