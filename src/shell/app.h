#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend.h"
#include "shell/config.h"
#include "shell/events.h"
#include "shell/facility.h"
#include "shell/ipc.h"
#include "shell/state.h"

namespace tavrune::shell {

class App;

// The program's one-time preparation; an error text fails start-up.
using SetupHook = std::function<std::optional<std::string>(App&)>;
// The program's command dispatcher: true when it recognised the name and
// answered the call, false to let the shell answer "Command <name> not found".
using InvokeHook = std::function<bool(App&, Call&)>;

// A cheap, copyable handle through which any thread may emit events. It may
// outlive the App (a detached thread still running at exit): once the App is
// gone, emitting does nothing.
class AppHandle {
 public:
  struct Liveness {
    std::mutex mu;
    App* app = nullptr;
  };
  AppHandle() = default;
  explicit AppHandle(std::shared_ptr<Liveness> live) : live_(std::move(live)) {}
  void emit(const std::string& event, Json payload) const;

 private:
  std::shared_ptr<Liveness> live_;
};

class App {
 public:
  App(AppConfig config, Backend& backend, std::vector<std::unique_ptr<Facility>> facilities, SetupHook setup,
      InvokeHook invoke);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppConfig& config() const { return config_; }
  StateStore& state() { return state_; }
  ListenerRegistry& listeners() { return listeners_; }
  Backend& backend() { return backend_; }
  AppHandle handle() { return AppHandle(live_); }
  Facility* facility(const std::string& name) const;

  // Every page script, in injection order: the core script, then the
  // facilities' scripts in the configured order.
  std::vector<std::string> page_scripts() const;

  // Thread-safe: delivers an event to every window that listens for it.
  void emit(const std::string& event, Json payload);

  // --- called by the backend, on the main thread ---
  // Runs the setup hook once, then the calls that waited for it. A failing
  // setup hook ends the process ("Failed to setup app: ...", exit 101), so
  // there is nothing for the backend to handle.
  void on_ready();
  bool is_set_up() const { return set_up_; }
  // Routes one page call; calls that arrive before setup wait for it.
  void handle_call(Call call);
  // The user asked to close a window: the page decides when it listens for
  // the close request, otherwise the window is destroyed.
  void request_close(const std::string& window);
  // A window's page was (re)loaded or destroyed: its listeners are gone, and
  // what it left open in the facilities (a transaction) ends. With `page`,
  // only that one of the pages the window serves at once went (the bridge):
  // what it left open ends, the window's listeners stay with the others.
  void page_reset(const std::string& window, const std::string& page = {});
  // Initialises the facilities in registration order (the Builder does this).
  void init_facilities();
  // The loop has ended: facilities release what they hold.
  void shutdown();

 private:
  void route(Call& call);
  bool handle_core(const std::string& facility, const std::string& op, Call& call);

  AppConfig config_;
  Backend& backend_;
  std::vector<std::unique_ptr<Facility>> facilities_;
  SetupHook setup_;
  InvokeHook invoke_;
  StateStore state_;
  ListenerRegistry listeners_;
  bool set_up_ = false;
  bool shut_down_ = false;
  std::vector<Call> pending_;
  std::shared_ptr<AppHandle::Liveness> live_;
};

// Collects facilities and hooks, then builds the App.
class Builder {
 public:
  Builder& plugin(std::unique_ptr<Facility> f);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(InvokeHook hook);
  // Initialises the facilities in registration order; throws
  // std::runtime_error when one fails.
  std::unique_ptr<App> build(AppConfig config, Backend& backend);

 private:
  std::vector<std::unique_ptr<Facility>> facilities_;
  SetupHook setup_;
  InvokeHook invoke_;
};

// Splits "plugin:<facility>|<op>"; false for any other name.
bool parse_plugin_name(const std::string& name, std::string* facility, std::string* op);

// The core page script that installs window.__SHELL__ over window.__SHELL_IPC__.
const std::string& core_page_script();

}  // namespace tavrune::shell
