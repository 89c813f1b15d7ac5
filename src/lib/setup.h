#pragma once
#include <optional>
#include <string>

#include "backup/usb_drives.h"

namespace tavrune::shell {
class App;
}

namespace tavrune {

// The host's one-time preparation: the application data folder, the database
// path and the shared state handed to the shell, the consultation server when
// enabled and, last, the USB watcher thread, which looks for drives under
// `drive_roots`. Returns the error text that ends start-up.
std::optional<std::string> setup(shell::App& app, const backup::ProbeRoots& drive_roots = {});

// Once the event loop has ended, before the process exits: the consultation
// service is shut down and every thread it started has ended when this
// returns, so none is left running while the process takes its objects down.
void teardown(shell::App& app);

}  // namespace tavrune
