#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "backup/usb_drives.h"
#include "bridge/bridge_backend.h"
#include "lib/run.h"

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

}  // namespace

// The program under test: the desktop program's assembly with the loopback
// bridge in place of the window. The updater can be pointed at a test
// server, its certificate and key, and a scratch file to replace; the
// bridge never replaces or restarts itself. TAVRUNE_BRIDGE_DRIVES names a
// folder that stands in for the system when looking for USB drives: its
// "mountinfo" file and its "sys", "udev" and "disk" folders.
int main() {
  tavrune::shell::UpdaterOptions updater;
  // Without a test server, the check started 5 s after every page load goes
  // to a closed loopback port rather than to the maker's server.
  updater.endpoint = env("TAVRUNE_BRIDGE_UPDATE_ENDPOINT").value_or("https://127.0.0.1:1/updates/latest.json");
  updater.ca_file = env("TAVRUNE_BRIDGE_UPDATE_CA");
  updater.pubkey = env("TAVRUNE_BRIDGE_UPDATE_PUBKEY");
  updater.install_target = env("TAVRUNE_BRIDGE_UPDATE_TARGET");
  if (!updater.install_target) updater.install_target = "/dev/null/tavrune-manager";
  updater.restart = false;
  tavrune::backup::ProbeRoots roots;
  if (auto fake = env("TAVRUNE_BRIDGE_DRIVES")) {
    roots.mountinfo = *fake + "/mountinfo";
    roots.sys = *fake + "/sys";
    roots.udev = *fake + "/udev";
    roots.dev_disk = *fake + "/disk";
  }
  return tavrune::run_with(std::make_unique<tavrune::bridge::BridgeBackend>(), std::move(updater), roots);
}
