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
  // A page's life ended (see App::page_reset): what it left open here ends
  // with it. An empty `page` stands for every page of the window.
  virtual void page_reset(const std::string& /*window*/, const std::string& /*page*/) {}
  // Called once when the event loop has ended, before the process exits.
  virtual void shutdown() {}
};

}  // namespace tavrune::shell
