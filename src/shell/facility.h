#pragma once
#include <string>

#include "shell/ipc.h"

namespace tavrune::shell {

class App;

// A facility the page reaches as "plugin:<name>|<op>". The shell checks the
// window's grant before handle() is called.
class Facility {
 public:
  virtual ~Facility() = default;
  virtual std::string name() const = 0;
  // Script injected into every page; attaches to window.__SHELL__ and does
  // nothing when that object is missing. Empty for none.
  virtual std::string page_script() const { return {}; }
  // Called once while the application is built; a thrown exception fails the build.
  virtual void init(App&) {}
  // Answers the call through call.reply (now or later, from any thread).
  // Returns false when the operation is not implemented by this shell.
  virtual bool handle(App& app, const std::string& op, Call& call) = 0;
  // Called once when the event loop has ended, before the process exits.
  virtual void shutdown() {}
};

}  // namespace tavrune::shell
