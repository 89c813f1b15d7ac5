#include "shell/facilities/updater.h"

namespace tavrune::shell {

std::string UpdaterFacility::page_script() const {
  return R"JS((function () {
  var shell = window.__SHELL__;
  if (!shell) return;
  var invoke = shell.core.invoke;
  shell.updater = {
    check: function () { return invoke('plugin:updater|check', {}); },
    downloadAndInstall: function () { return invoke('plugin:updater|download_and_install', {}); }
  };
})();
)JS";
}

bool UpdaterFacility::handle(App&, const std::string&, Call&) { return false; }

}  // namespace tavrune::shell
