#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/http.h"
#include "net/poll_server.h"
#include "shell/backend.h"

namespace tavrune::bridge {

using shell::App;
using shell::FileDialogKind;
using shell::FileDialogOptions;
using shell::Json;
using shell::MessageDialogOptions;
using shell::Resolver;

// The test backend: instead of a window, a small HTTP/1.1 server on
// 127.0.0.1 that serves the application's pages to a real browser.
//
//   GET  /?t=<token>            the page (page scripts injected first)
//   GET  /<asset>               the embedded assets
//   POST /__ipc/<name>          one call; answers 200 with its envelope
//   GET  /__events?t=<token>&p=<page>   the page's event stream (server-sent events)
//   POST /__control/<what>      test controls (dialog, close, emit, log)
//
// Every request must name this server as its Host; calls, the event stream
// and the controls also need the token and, when the request has an Origin,
// the server's own origin. Anything else is refused with 403 before it can
// reach the application. Commands run on the thread that called run(), one
// at a time, as in the desktop program. Several pages may be open at once;
// each page served gets its own name, which its calls and its event stream
// carry, and when its event stream closes (the page went away) what that
// page left open ends with it (App::page_reset). The connection loop, with its
// limits, is net::PollServer; this backend only adds its parsing and routes.
// A call waiting for its answer and an open event stream are streams of that
// loop, so neither holds a thread.
class BridgeBackend : public shell::Backend {
 public:
  BridgeBackend();
  ~BridgeBackend() override;

  int run(App& app) override;
  void post(std::function<void()> fn) override;
  void deliver_event(const std::string& window, const Json& message) override;
  void destroy_window(const std::string& window) override;
  void show_file_dialog(FileDialogKind kind, const FileDialogOptions& options, Resolver reply) override;
  void show_message_dialog(const MessageDialogOptions& options, Resolver reply) override;
  std::optional<std::string> open_url(const std::string& url) override;
  std::string own_origin() const override;

 private:
  struct EventStream {
    std::string window;
    std::shared_ptr<net::Stream> stream;
  };
  // What the server's workers reach the backend through: cleared when the
  // backend goes, so a request still being answered then gets no answer.
  struct Gate {
    std::shared_mutex mu;
    BridgeBackend* backend = nullptr;
  };
  struct Scripted {
    Json answer;
    std::optional<std::string> error;
  };
  using Response = net::HttpResponse;
  using HttpRequest = net::HttpRequest;

  // Answers a dialog from the scripted answers, else as a user who cancels
  // file dialogs, acknowledges a lone Ok and answers a question no.
  void answer_dialog(const std::string& kind, Json options, bool lone_ok, Resolver reply);
  void request_quit(int code);
  // Reads one request from the bytes the loop gathered and answers it.
  net::Reply answer(std::string_view raw);
  net::Reply route(const HttpRequest& req);
  net::Reply handle_call(const HttpRequest& req);
  Response handle_control(const std::string& what, const HttpRequest& req);
  Response serve_asset(const HttpRequest& req);
  net::Reply serve_events(const std::string& page);
  bool token_matches(const std::string* given) const;
  // Runs fn on the main loop and waits for it; false when the loop ended first.
  bool run_on_main(std::function<void()> fn);
  void stop_serving();

  App* app_ = nullptr;
  std::string label_ = "main";
  std::string origin_;
  std::string host_;
  std::string token_;
  std::string page_block_;  // the page scripts after the transport, which names each page
  std::atomic<std::uint64_t> pages_served_{0};
  int listener_ = -1;
  std::shared_ptr<net::PollServer> server_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  std::atomic<bool> stopping_{false};

  // The main loop.
  std::mutex loop_mu_;
  std::condition_variable loop_cv_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
  bool loop_closed_ = false;
  int exit_code_ = 0;
  std::set<std::string> windows_;  // main thread only

  // Event streams and events waiting for a stream.
  std::mutex ev_mu_;
  std::list<EventStream> streams_;
  std::map<std::string, std::deque<std::string>> backlog_;

  // Test controls: scripted dialog answers and what was shown or opened.
  std::mutex ctl_mu_;
  std::map<std::string, std::deque<Scripted>> scripted_;
  Json dialog_log_ = Json::array();
  Json link_log_ = Json::array();
};

}  // namespace tavrune::bridge
