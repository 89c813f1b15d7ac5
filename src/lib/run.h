#pragma once
#include <memory>

#include "backup/usb_drives.h"
#include "shell/facilities/updater.h"

namespace tavrune::shell {
class Backend;
}

namespace tavrune {

// The desktop program: the shared assembly with the WebKitGTK window. Does
// not return; the process ends with the window.
[[noreturn]] void run();

// The shared assembly: facilities, hooks, configuration (built on its own
// 8 MiB thread), application, then the backend's event loop. The USB drives
// are looked for under `drive_roots`. Returns the process exit code. When an
// installed update asks for it, the new program is started in place of this
// process once the loop has ended and the databases are closed. With
// `open_shop_database_early` the shop database is opened (and migrated) on
// its worker thread while the window and the web engine start, so the page's
// own load of it finds it ready.
int run_with(std::unique_ptr<shell::Backend> backend, shell::UpdaterOptions updater = {},
             const backup::ProbeRoots& drive_roots = {}, bool open_shop_database_early = false);

}  // namespace tavrune
