#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/backend.h"

namespace tavrune::shell {

// The desktop window system: GTK 3 windows holding WebKitGTK web views.
// Pages are served from app://localhost/ out of the embedded asset table,
// calls arrive through a script message channel with replies, events are
// evaluated into the page, and website data (local storage) lives under the
// application data folder.
class WebkitBackend final : public Backend {
 public:
  WebkitBackend();
  ~WebkitBackend() override;
  WebkitBackend(const WebkitBackend&) = delete;
  WebkitBackend& operator=(const WebkitBackend&) = delete;

  int run(App& app) override;
  void post(std::function<void()> fn) override;
  void deliver_event(const std::string& window, const Json& message) override;
  void destroy_window(const std::string& window) override;
  void show_file_dialog(FileDialogKind kind, const FileDialogOptions& options, Resolver reply) override;
  void show_message_dialog(const MessageDialogOptions& options, Resolver reply) override;
  std::optional<std::string> open_url(const std::string& url) override;
  std::string own_origin() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens the display for GTK. Without one no window can be created, so the
// process ends with the start-up panic ("Failed to setup app: " and the
// reason, exit code 101).
void open_display();

}  // namespace tavrune::shell
