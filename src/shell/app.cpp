/*
 * Routes page calls to facilities, to the shell's core operations or to the program's invoke hook,
 * and carries events to listening windows. Calls wait in pending_ until on_ready has run the setup
 * hook, then go through route, which checks their window and origin first. App::emit posts its
 * delivery to the backend; handles on other threads reach the App through the shared Liveness
 * record, whose pointer the destructor clears under its lock. Builder constructs the App before it
 * initialises the facilities, so each of them receives a complete one.
 */
#include "shell/app.h"

#include <stdexcept>

#include "shell/panic.h"

namespace tavrune::shell {

void AppHandle::emit(const std::string& event, Json payload) const {
  if (!live_) return;
  // Held until App::emit returns: the destructor takes the same lock to clear the pointer, so the
  // App cannot go away during the call.
  std::lock_guard lock(live_->mu);
  if (live_->app != nullptr) live_->app->emit(event, std::move(payload));
}

bool parse_plugin_name(const std::string& name, std::string* facility, std::string* op) {
  static const std::string kPrefix = "plugin:";
  if (name.rfind(kPrefix, 0) != 0) return false;
  auto bar = name.find('|', kPrefix.size());
  if (bar == std::string::npos) return false;
  *facility = name.substr(kPrefix.size(), bar - kPrefix.size());
  *op = name.substr(bar + 1);
  // "plugin:window|title" gives "window" and "title". An empty half, as in "plugin:|title", gives
  // false although both outputs have been written.
  return !facility->empty() && !op->empty();
}

App::App(AppConfig config, Backend& backend, std::vector<std::unique_ptr<Facility>> facilities, SetupHook setup,
         InvokeHook invoke)
    : config_(std::move(config)),
      backend_(backend),
      facilities_(std::move(facilities)),
      setup_(std::move(setup)),
      invoke_(std::move(invoke)),
      live_(std::make_shared<AppHandle::Liveness>()) {
  live_->app = this;
}

App::~App() {
  {
    // Cleared before shutdown, so handles and deliveries still queued find no App while the
    // facilities release what they hold.
    std::lock_guard lock(live_->mu);
    live_->app = nullptr;
  }
  shutdown();
}

Facility* App::facility(const std::string& name) const {
  for (const auto& f : facilities_) {
    if (f->name() == name) return f.get();
  }
  return nullptr;
}

std::vector<std::string> App::page_scripts() const {
  std::vector<std::string> out;
  out.push_back(core_page_script());
  for (const auto& name : config_.page_script_order) {
    // A configured name without a registered facility is skipped.
    if (Facility* f = facility(name)) {
      auto s = f->page_script();
      if (!s.empty()) out.push_back(std::move(s));
    }
  }
  return out;
}

void App::emit(const std::string& event, Json payload) {
  Json message = Json::object();
  message["event"] = event;
  message["payload"] = std::move(payload);
  // The closure shares live_ instead of capturing this, so it may run after the App is gone.
  // Listeners are looked up at delivery, not at the time of the emit.
  backend_.post([live = live_, event, message = std::move(message)]() {
    // Runs on the main thread, where the App is destroyed too: no lock needed
    // beyond the check that it still exists.
    App* app = nullptr;
    {
      std::lock_guard lock(live->mu);
      app = live->app;
    }
    if (app == nullptr) return;
    for (const auto& w : app->listeners_.windows_listening(event)) app->backend_.deliver_event(w, message);
  });
}

void App::on_ready() {
  if (set_up_) return;
  std::optional<std::string> err;
  if (setup_) err = setup_(*this);
  if (err) panic("Failed to setup app: error encountered during setup hook: " + *err);
  // Set only after the hook has succeeded, so calls that arrive while it runs still queue. They
  // are then routed in arrival order.
  set_up_ = true;
  auto waiting = std::move(pending_);
  pending_.clear();
  for (auto& c : waiting) route(c);
}

void App::handle_call(Call call) {
  if (!set_up_) {
    pending_.push_back(std::move(call));
    return;
  }
  route(call);
}

void App::route(Call& call) {
  // Only the application's own pages, in a configured window, may call anything.
  if (config_.window(call.window) == nullptr || call.origin != backend_.own_origin()) {
    call.reply.reject("call refused: it does not come from the application's own window");
    return;
  }
  std::string fac, op;
  if (parse_plugin_name(call.name, &fac, &op)) {
    // Checked before the facility is looked up, so a name without a grant gets the same refusal
    // whether or not it exists.
    if (!config_.grant.allows(call.window, fac, op)) {
      call.reply.reject(fac + "." + op + " not allowed: no permission granted to window " + call.window + " admits it");
      return;
    }
    bool handled = false;
    // A registered facility takes the call; the core operations are tried only when none has that
    // name.
    if (Facility* f = facility(fac)) handled = f->handle(*this, op, call);
    else handled = handle_core(fac, op, call);
    if (!handled) call.reply.reject(fac + "." + op + " is not supported by this shell");
    return;
  }
  if (invoke_ && invoke_(*this, call)) return;
  call.reply.reject("Command " + call.name + " not found");
}

namespace {
std::optional<std::string> text_member(const Json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
// A number stored as floating point, such as 7.0, counts as absent here.
std::optional<std::int64_t> int_member(const Json& j, const char* key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}
}  // namespace

// Returns whether the operation was recognised, not whether it succeeded: a listen without a
// handler is rejected here and still gives true, which keeps route from replying a second time.
bool App::handle_core(const std::string& fac, const std::string& op, Call& call) {
  const Json& args = call.payload.json;
  if (fac == "app") {
    if (op == "version") return call.reply.resolve(config_.package.version), true;
    if (op == "name") return call.reply.resolve(config_.package.product_name), true;
    if (op == "identifier") return call.reply.resolve(config_.package.identifier), true;
    if (op == "supports_multiple_windows") return call.reply.resolve(false), true;
    return false;
  }
  if (fac == "event") {
    auto event = text_member(args, "event");
    if (op == "listen" || op == "unlisten") {
      // The id has a different key in each direction. A listen with handler 7 resolves to 7, and
      // an unlisten with eventId 7 removes that listener.
      auto id = int_member(args, op == "listen" ? "handler" : "eventId");
      if (!event || !id) {
        call.reply.reject("event." + op + " needs an event name and a listener id");
        return true;
      }
      if (op == "listen") listeners_.add(call.window, *event, *id);
      else listeners_.remove(call.window, *event, *id);
      call.reply.resolve(op == "listen" ? Json(*id) : Json());
      return true;
    }
    if (op == "emit" || op == "emit_to") {
      if (!event) {
        call.reply.reject("event." + op + " needs an event name");
        return true;
      }
      // args is an object here, since an event name was found in it. The contains check is needed
      // because operator[] on a const Json must not be given a missing key.
      Json payload = args.contains("payload") ? args["payload"] : Json();
      Json message = Json::object();
      message["event"] = *event;
      message["payload"] = payload;
      auto target = op == "emit_to" ? text_member(args, "target") : std::nullopt;
      for (const auto& w : listeners_.windows_listening(*event)) {
        if (!target || *target == w) backend_.deliver_event(w, message);
      }
      call.reply.resolve(Json());
      return true;
    }
    return false;
  }
  if (fac == "window") {
    if (op == "destroy") {
      std::string label = text_member(args, "label").value_or(call.window);
      // The reply goes out before the destruction is posted, so the calling page can be answered
      // while its window still exists.
      call.reply.resolve(Json());
      backend_.post([this, label] {
        page_reset(label);
        backend_.destroy_window(label);
      });
      return true;
    }
    if (op == "title") {
      const WindowConfig* w = config_.window(call.window);
      call.reply.resolve(w ? w->title : "");
      return true;
    }
    return false;
  }
  return false;
}

void App::request_close(const std::string& window) {
  // With a listener the window stays open after the event; the page can close it later through the
  // window facility's destroy operation.
  if (listeners_.has_listener(window, kCloseRequestedEvent)) {
    Json message = Json::object();
    message["event"] = kCloseRequestedEvent;
    message["payload"] = Json();
    backend_.deliver_event(window, message);
    return;
  }
  // Reset before the window is destroyed, so the facilities end what its page left open first.
  page_reset(window);
  backend_.destroy_window(window);
}

void App::init_facilities() {
  for (auto& f : facilities_) f->init(*this);
}

void App::page_reset(const std::string& window, const std::string& page) {
  if (page.empty()) listeners_.clear_window(window);
  for (auto& f : facilities_) f->page_reset(window, page);
}

void App::shutdown() {
  // The destructor calls this too; the flag makes an earlier explicit call the one that counts.
  if (shut_down_) return;
  shut_down_ = true;
  for (auto& f : facilities_) f->shutdown();
}

Builder& Builder::plugin(std::unique_ptr<Facility> f) {
  facilities_.push_back(std::move(f));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(InvokeHook hook) {
  invoke_ = std::move(hook);
  return *this;
}

std::unique_ptr<App> Builder::build(AppConfig config, Backend& backend) {
  for (const auto& f : facilities_) {
    // route prefers a registered facility to the core, so one with these names would hide the core
    // operations.
    if (f->name() == "app" || f->name() == "event" || f->name() == "window") {
      throw std::runtime_error("facility name " + f->name() + " is reserved by the shell");
    }
  }
  // Facilities and hooks are moved out, so a Builder serves for one App. If an init throws, the
  // App's destructor shuts down all facilities, including those not yet initialised.
  auto app =
      std::make_unique<App>(std::move(config), backend, std::move(facilities_), std::move(setup_), std::move(invoke_));
  app->init_facilities();
  return app;
}

}  // namespace tavrune::shell
