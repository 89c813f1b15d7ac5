#include <memory>

#include "lib/run.h"
#include "shell/bridge/bridge_backend.h"

// The program under test: the desktop program's assembly with the loopback
// bridge in place of the window.
int main() { return tavrune::run_with(std::make_unique<tavrune::shell::BridgeBackend>()); }
