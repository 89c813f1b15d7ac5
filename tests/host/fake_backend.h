#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backup/usb_drives.h"
#include "shell/app.h"
#include "shell/backend.h"

namespace tavrune::test_support {

// A backend without windows: posted tasks run when the test drains them,
// delivered events and destroyed windows are recorded.
class FakeBackend : public shell::Backend {
 public:
  int run(shell::App& app) override {
    app.on_ready();
    drain();
    return 0;
  }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(fn));
  }
  void deliver_event(const std::string& window, const shell::Json& message) override {
    events.emplace_back(window, message);
  }
  void destroy_window(const std::string& window) override { destroyed.push_back(window); }
  void show_file_dialog(shell::FileDialogKind kind, const shell::FileDialogOptions& options,
                        shell::Resolver reply) override {
    shown.push_back({shell::kind_name(kind), shell::to_json(options)});
    reply.resolve(dialog_answer);
  }
  void show_message_dialog(const shell::MessageDialogOptions& options, shell::Resolver reply) override {
    shown.push_back({"message", shell::to_json(options)});
    reply.resolve(dialog_answer);
  }
  std::optional<std::string> open_url(const std::string& url) override {
    opened.push_back(url);
    return open_failure;
  }
  std::string own_origin() const override { return "app://localhost"; }

  void drain() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mu_);
        if (tasks_.empty()) return;
        fn = std::move(tasks_.front());
        tasks_.pop_front();
      }
      fn();
    }
  }

  std::vector<std::pair<std::string, shell::Json>> events;
  std::vector<std::string> destroyed;
  struct Shown {
    std::string kind;
    shell::Json options;
  };
  std::vector<Shown> shown;   // dialogs, in the order they were shown
  shell::Json dialog_answer;  // what the "user" picks in every dialog
  std::vector<std::string> opened;
  std::optional<std::string> open_failure;  // what the system's link handler answers

 private:
  std::mutex mu_;
  std::deque<std::function<void()>> tasks_;
};

// Sends one call from the main window and gives back its envelope (null when
// it has not been answered yet).
struct CallProbe {
  std::shared_ptr<shell::Json> envelope = std::make_shared<shell::Json>();

  shell::Call make(const std::string& name, shell::Json payload, const std::string& window = "main",
                   const std::string& origin = "app://localhost") {
    auto env = envelope;
    shell::Call c;
    c.window = window;
    c.origin = origin;
    c.name = name;
    c.payload = shell::Payload::of(std::move(payload));
    c.reply = shell::Resolver([env](std::string e) { *env = shell::Json::parse(e); });
    return c;
  }
};

// An App whose only facility is the one under test, granted `operations`
// for the main window.
struct FacilityHarness {
  FakeBackend backend;
  std::unique_ptr<shell::App> app;

  FacilityHarness(std::unique_ptr<shell::Facility> facility, std::set<std::string> operations,
                  shell::UrlScope scope = {}) {
    shell::AppConfig config;
    config.package.product_name = "Tavrune Manager";
    shell::WindowConfig w;
    w.label = "main";
    config.windows.push_back(w);
    config.page_script_order = {facility->name()};
    config.grant = shell::Grant({"main"}, std::move(operations));
    config.opener_scope = std::move(scope);
    shell::Builder b;
    b.plugin(std::move(facility));
    app = b.build(std::move(config), backend);
    app->on_ready();
  }

  // Sends one call from the main window; gives the reply envelope.
  shell::Json call(const std::string& name, shell::Json args) {
    CallProbe p;
    app->handle_call(p.make(name, std::move(args)));
    backend.drain();
    return *p.envelope;
  }
};

// Drive-probe roots that lead nowhere: the setup step's watcher then sees no
// drive, and no test touches a real one.
inline backup::ProbeRoots no_drive_roots() {
  return {"/nonexistent/mountinfo", "/nonexistent/sys", "/nonexistent/udev", "/nonexistent/disk"};
}

// Scoped environment variable for tests that redirect the user's folders.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A fresh temporary folder, removed with its content at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace tavrune::test_support
