#include <memory>

#include "bridge/bridge_backend.h"
#include "lib/run.h"

// The program under test: the desktop program's assembly with the loopback
// bridge in place of the window.
int main() { return tavrune::run_with(std::make_unique<tavrune::bridge::BridgeBackend>()); }
