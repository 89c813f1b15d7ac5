#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shell/dialog_options.h"
#include "shell/ipc.h"

namespace tavrune::shell {

class App;

// What a window system gives the shell: the event loop, windows and their
// pages, native dialogs and the system's link handler. The desktop program
// uses WebKitGTK; the tests use the loopback bridge or a fake.
class Backend {
 public:
  virtual ~Backend() = default;

  // Enters the event loop. When the loop is first ready the backend creates
  // the configured windows, then calls app.on_ready() exactly once, before it
  // hands any page call to app.handle_call(). Returns the process exit code.
  virtual int run(App& app) = 0;

  // Runs fn on the main thread, from any thread.
  virtual void post(std::function<void()> fn) = 0;

  // Main thread: hands an event message {event, payload} to a window's page.
  virtual void deliver_event(const std::string& window, const Json& message) = 0;

  // Main thread: destroys a window; with no window left the loop ends.
  virtual void destroy_window(const std::string& window) = 0;

  // Main thread: shows a native file dialog and answers the call with the
  // chosen path (a list when several may be chosen), or null when cancelled.
  virtual void show_file_dialog(FileDialogKind kind, const FileDialogOptions& options, Resolver reply) = 0;

  // Main thread: shows a native message dialog and answers the call with
  // true when the user accepted it.
  virtual void show_message_dialog(const MessageDialogOptions& options, Resolver reply) = 0;

  // Opens an address with the system's default handler; an error text on failure.
  virtual std::optional<std::string> open_url(const std::string& url) = 0;

  // The origin the application's own pages are served from.
  virtual std::string own_origin() const = 0;
};

}  // namespace tavrune::shell
