#include <cstdlib>
#include <memory>

#include "lib/run.h"
#include "shell/webkit/webkit_backend.h"

namespace tavrune {

// The desktop program: without a display there is nothing to show, so it
// ends with the start-up panic before anything is built; otherwise the
// shared assembly runs on the WebKitGTK window system and its exit code ends
// the process. Built into tavrune-manager only, so that the program's library
// needs no GTK. The shop database opens while the window starts: the page
// loads it before drawing the login screen.
void run() {
  shell::open_display();
  int code = run_with(std::make_unique<shell::WebkitBackend>(), {}, {}, true);
  std::exit(code);
}

}  // namespace tavrune
