#pragma once
#include <memory>

#include "backup/usb_drives.h"

namespace tavrune::shell {
class Backend;
}

namespace tavrune {

// The desktop program: the shared assembly with the WebKitGTK window. Does
// not return; the process ends with the window.
[[noreturn]] void run();

// The shared assembly: facilities, hooks, configuration (built on its own
// 8 MiB thread), application, then the backend's event loop. The USB drives
// are looked for under `drive_roots`. Returns the process exit code.
int run_with(std::unique_ptr<shell::Backend> backend, const backup::ProbeRoots& drive_roots = {});

}  // namespace tavrune
