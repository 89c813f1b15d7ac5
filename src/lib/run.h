#pragma once
#include <memory>

namespace tavrune::shell {
class Backend;
}

namespace tavrune {

// The desktop program: the shared assembly with the WebKitGTK window. Does
// not return; the process ends with the window.
[[noreturn]] void run();

// The shared assembly: facilities, hooks, configuration (built on its own
// 8 MiB thread), application, then the backend's event loop. Returns the
// process exit code.
int run_with(std::unique_ptr<shell::Backend> backend);

}  // namespace tavrune
