/*
 * Hands calls to a real App as a page would, over a fake backend, and checks the JSON envelope
 * that comes back. Fixture builds the App with one counting facility, a setup step and a handler
 * that knows one command. Calls are held until on_ready(); after it, Fixture::call() passes a call
 * in, drains the backend and returns the answer. The counters and the list of seen names show
 * which code ran, whatever the answer says. Two tests use Resolver without an App.
 */
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "fake_backend.h"
#include "shell/app.h"

using namespace tavrune;
using shell::Json;
using test_support::CallProbe;
using test_support::FakeBackend;

namespace {

// A facility that counts how often its code runs.
class CountingSql : public shell::Facility {
 public:
  explicit CountingSql(int* runs) : runs_(runs) {}
  std::string name() const override { return "sql"; }
  std::string page_script() const override { return "/*sql*/"; }
  // The count goes up before `op` is looked at, so an unknown operation counts as a run too.
  // Returning false leaves the call unanswered here, and the App then refuses it.
  bool handle(shell::App&, const std::string& op, shell::Call& call) override {
    ++*runs_;
    if (op != "load") return false;
    call.reply.resolve("loaded");
    return true;
  }

 private:
  int* runs_;
};

struct Fixture {
  FakeBackend backend;
  int sql_runs = 0;
  int setups = 0;
  std::vector<std::string> seen_commands;
  // Declared last, so it is destroyed first, while the backend and the counters its lambdas write
  // to still exist. Those lambdas hold the Fixture's address, so a Fixture must not be moved.
  std::unique_ptr<shell::App> app;

  Fixture() {
    shell::Builder b;
    b.plugin(std::make_unique<CountingSql>(&sql_runs));
    b.setup([this](shell::App&) -> std::optional<std::string> {
      ++setups;
      return std::nullopt;
    });
    b.invoke_handler([this](shell::App&, shell::Call& call) {
      seen_commands.push_back(call.name);
      if (call.name != "known_cmd") return false;
      call.reply.resolve(Json{{"ran", true}});
      return true;
    });
    app = b.build(config::build_app_config(shell::embedded_assets()), backend);
  }

  // The answer is read after drain(), which runs what was queued on the backend. Needs on_ready()
  // first: before that the call is held and the envelope is still null.
  Json call(const std::string& name, Json payload = Json::object(), const std::string& window = "main",
            const std::string& origin = "app://localhost") {
    CallProbe p;
    app->handle_call(p.make(name, std::move(payload), window, origin));
    backend.drain();
    return *p.envelope;
  }
};

}  // namespace

// An early call is held, not refused, and on_ready() gets it answered without a drain(). A second
// on_ready() leaves the setup count at 1.
TEST(Routing, CallsWaitForTheSetupStep) {
  Fixture f;
  CallProbe p;
  f.app->handle_call(p.make("known_cmd", Json::object()));
  EXPECT_TRUE(p.envelope->is_null());
  EXPECT_EQ(f.setups, 0);
  f.app->on_ready();
  EXPECT_EQ(f.setups, 1);
  EXPECT_EQ(*p.envelope, Json::parse(R"({"ok":true,"value":{"ran":true}})"));
  f.app->on_ready();
  EXPECT_EQ(f.setups, 1);
}

TEST(Routing, NamesAndRefusals) {
  Fixture f;
  f.app->on_ready();
  EXPECT_EQ(f.call("ensure_schema"), Json::parse(R"({"ok":false,"error":"Command ensure_schema not found"})"));
  EXPECT_EQ(f.call("Known_cmd")["error"], "Command Known_cmd not found");
  EXPECT_EQ(f.call("known_cmd")["ok"], true);

  // A granted facility operation runs; one outside the grant never reaches the facility.
  EXPECT_EQ(f.call("plugin:sql|load", {{"db", "sqlite:x.db"}})["value"], "loaded");
  int before = f.sql_runs;
  auto refused = f.call("plugin:window|set_size");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("not allowed"), std::string::npos);
  EXPECT_EQ(f.sql_runs, before);

  // Granted, but this shell has no such operation.
  auto unsupported = f.call("plugin:sql|execute");
  EXPECT_EQ(unsupported["error"], "sql.execute is not supported by this shell");
  // Same wording from two causes: the sql facility is there but returns false for execute, while
  // the Fixture registers no facility named tray.
  EXPECT_EQ(f.call("plugin:tray|new")["error"], "tray.new is not supported by this shell");

  // Other windows and other origins run nothing, not even the dispatcher.
  std::size_t commands = f.seen_commands.size();
  EXPECT_EQ(f.call("known_cmd", Json::object(), "other")["ok"], false);
  EXPECT_EQ(f.call("known_cmd", Json::object(), "main", "https://evil.example")["ok"], false);
  EXPECT_EQ(f.call("plugin:sql|load", Json::object(), "main", "null")["ok"], false);
  EXPECT_EQ(f.seen_commands.size(), commands);
}

TEST(Routing, CoreOperations) {
  Fixture f;
  f.app->on_ready();
  EXPECT_EQ(f.call("plugin:app|version")["value"], "1.0.16");
  EXPECT_EQ(f.call("plugin:app|identifier")["value"], "com.tavrunemanager.stock");
  EXPECT_EQ(f.call("plugin:event|listen", {{"event", "usb-detected"}, {"handler", 3}})["ok"], true);
  EXPECT_EQ(f.call("plugin:event|listen", {{"event", 5}})["ok"], false);
}

// An event emitted while no window listens is dropped, not kept for a later listener: the first
// path, on E:, is lost and the backend ends up with one event, for F:. After unlisten the count
// stays 1.
TEST(Routing, HostEventsReachOnlyListeningWindows) {
  Fixture f;
  f.app->on_ready();
  f.app->handle().emit("usb-detected", {{"path", "E:\\"}});
  f.backend.drain();
  EXPECT_TRUE(f.backend.events.empty());

  f.call("plugin:event|listen", {{"event", "usb-detected"}, {"handler", 1}});
  std::thread other([&] { f.app->handle().emit("usb-detected", {{"path", "F:\\"}}); });
  // The emit() must have finished on its own thread before drain() delivers the event from this
  // one.
  other.join();
  f.backend.drain();
  ASSERT_EQ(f.backend.events.size(), 1u);
  EXPECT_EQ(f.backend.events[0].first, "main");
  EXPECT_EQ(f.backend.events[0].second, Json::parse(R"({"event":"usb-detected","payload":{"path":"F:\\"}})"));

  f.call("plugin:event|unlisten", {{"event", "usb-detected"}, {"eventId", 1}});
  f.app->handle().emit("usb-detected", nullptr);
  f.backend.drain();
  EXPECT_EQ(f.backend.events.size(), 1u);
}

// The handle is copied out of the block, whose end destroys the App and the backend. It has to
// notice that itself, or the emit() after the block would reach freed memory.
TEST(Routing, AHandleOutlivingTheAppEmitsNothing) {
  shell::AppHandle handle;
  {
    Fixture f;
    f.app->on_ready();
    f.call("plugin:event|listen", {{"event", "usb-detected"}, {"handler", 1}});
    handle = f.app->handle();
    handle.emit("usb-detected", 1);
    f.backend.drain();
    EXPECT_EQ(f.backend.events.size(), 1u);
  }
  handle.emit("usb-detected", 2);  // the App and its backend are gone: nothing happens
  shell::AppHandle().emit("usb-detected", 3);
}

// Without a listener the window is destroyed at once. With one, the page gets the event and the
// window stays until the page calls plugin:window|destroy. The second Fixture starts with an empty
// `destroyed` list.
TEST(Routing, CloseRequestGoesToThePageWhenItListens) {
  Fixture f;
  f.app->on_ready();
  f.app->request_close("main");
  EXPECT_EQ(f.backend.destroyed, std::vector<std::string>{"main"});

  Fixture g;
  g.app->on_ready();
  g.call("plugin:event|listen", {{"event", shell::kCloseRequestedEvent}, {"handler", 9}});
  g.app->request_close("main");
  EXPECT_TRUE(g.backend.destroyed.empty());
  ASSERT_EQ(g.backend.events.size(), 1u);
  EXPECT_EQ(g.backend.events[0].second["event"], "shell://close-requested");
  EXPECT_EQ(g.call("plugin:window|destroy")["ok"], true);
  EXPECT_EQ(g.backend.destroyed, std::vector<std::string>{"main"});
}

// Copies of a Resolver share one answer, so resolve(1) on the copy makes the later reject() do
// nothing. A Resolver destroyed unanswered sends an error itself, hence two answers, one per
// block.
TEST(Routing, EveryCallIsAnsweredOnce) {
  std::vector<Json> answers;
  {
    shell::Resolver r([&](std::string e) { answers.push_back(Json::parse(e)); });
    shell::Resolver copy = r;
    copy.resolve(1);
    r.reject("late");
  }
  {
    shell::Resolver dropped([&](std::string e) { answers.push_back(Json::parse(e)); });
  }
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], Json::parse(R"({"ok":true,"value":1})"));
  EXPECT_EQ(answers[1]["ok"], false);
}

TEST(Routing, ATextAnswerGoesBareWhereTheBackendTakesItElseInItsEnvelope) {
  std::vector<std::string> envelopes, texts;
  const std::string text = "{\"app\":\"x\",\n \"é\": \"\\\"\"}";
  shell::Resolver bare([&](std::string e) { envelopes.push_back(std::move(e)); },
                       [&](std::string t) { texts.push_back(std::move(t)); });
  bare.resolve_text(text);
  bare.resolve_text("late");
  EXPECT_TRUE(envelopes.empty());
  EXPECT_EQ(texts, std::vector<std::string>{text});

  // Without a text sink: the envelope resolve() gives; an error still goes as one.
  shell::Resolver plain([&](std::string e) { envelopes.push_back(std::move(e)); });
  plain.resolve_text(text);
  shell::Resolver failed([&](std::string e) { envelopes.push_back(std::move(e)); },
                         [&](std::string t) { texts.push_back(std::move(t)); });
  failed.reject("No such file or directory (os error 2)");
  ASSERT_EQ(envelopes.size(), 2u);
  // The extra parentheses keep the commas inside Json{...} from splitting the macro's arguments.
  EXPECT_EQ(Json::parse(envelopes[0]), (Json{{"ok", true}, {"value", text}}));
  EXPECT_EQ(Json::parse(envelopes[1]), (Json{{"ok", false}, {"error", "No such file or directory (os error 2)"}}));
  EXPECT_EQ(texts.size(), 1u);
}

TEST(Routing, PageScriptsInConfiguredOrder) {
  Fixture f;
  auto scripts = f.app->page_scripts();
  ASSERT_EQ(scripts.size(), 2u);  // the core script, then the only registered facility's
  EXPECT_NE(scripts[0].find("__SHELL__"), std::string::npos);
  EXPECT_EQ(scripts[1], "/*sql*/");
}
