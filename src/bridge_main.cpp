#include <cstdlib>
#include <memory>
#include <string>

#include "backup/usb_drives.h"
#include "bridge/bridge_backend.h"
#include "lib/run.h"

// The program under test: the desktop program's assembly with the loopback
// bridge in place of the window. TAVRUNE_BRIDGE_DRIVES names a folder that
// stands in for the system when looking for USB drives: its "mountinfo" file
// and its "sys", "udev" and "disk" folders.
int main() {
  tavrune::backup::ProbeRoots roots;
  if (const char* fake = std::getenv("TAVRUNE_BRIDGE_DRIVES"); fake != nullptr && *fake != '\0') {
    std::string dir = fake;
    roots.mountinfo = dir + "/mountinfo";
    roots.sys = dir + "/sys";
    roots.udev = dir + "/udev";
    roots.dev_disk = dir + "/disk";
  }
  return tavrune::run_with(std::make_unique<tavrune::bridge::BridgeBackend>(), roots);
}
