#include "bridge/bridge_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <iostream>

#include "bridge/page.h"
#include "platform/os_error.h"
#include "platform/random_token.h"
#include "shell/app.h"

namespace tavrune::bridge {

using shell::Call;
using shell::envelope_error;
using shell::envelope_ok;
using shell::Payload;

namespace {

constexpr std::size_t kMaxBacklogFrames = 1024;
// The page's name travels in this header on every call it makes.
constexpr const char* kPageHeader = "x-bridge-page";
constexpr auto kKeepAliveEvery = std::chrono::seconds(15);
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The server's limits. A whole request, head and body, must arrive within
// 30 s; a call waits for its answer and the event stream stays open as long
// as they need, holding no thread.
net::PollServerSettings bridge_settings() {
  net::PollServerSettings s;
  s.name = "bridge";
  s.head_limit = kMaxHeadBytes;
  s.body_limit = kMaxBodyBytes;
  s.head_deadline = std::chrono::seconds(30);
  s.write_deadline = std::chrono::seconds(30);
  // A call still being answered when the bridge stops gets this long.
  s.stop_grace = std::chrono::seconds(5);
  return s;
}

// The token is among the fields that must not repeat with another value.
const std::set<std::string>& single_value_headers() {
  static const std::set<std::string> names = [] {
    auto n = net::kSingleValueHeaders;
    n.insert("x-bridge-token");
    n.insert(kPageHeader);
    return n;
  }();
  return names;
}

net::Reply whole(const net::HttpResponse& r, bool head_only = false) {
  return net::Reply{net::build_response(r, head_only)};
}

// The signal handler only writes the signal's number into this pipe; a
// thread of the bridge turns it into the end of the loop.
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int signo) {
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(signo);
  if (g_signal_pipe[1] >= 0) (void)!::write(g_signal_pipe[1], &b, 1);
  errno = saved;
}

}  // namespace

BridgeBackend::BridgeBackend() = default;

BridgeBackend::~BridgeBackend() {
  {
    std::unique_lock lock(gate_->mu);
    gate_->backend = nullptr;
  }
  if (server_) server_->stop();
  else if (listener_ >= 0) ::close(listener_);
}

std::string BridgeBackend::own_origin() const { return origin_; }

void BridgeBackend::post(std::function<void()> fn) {
  std::unique_lock lock(loop_mu_);
  if (loop_closed_) {
    lock.unlock();
    // Dropped: a call inside it is answered by its resolver as it goes.
    fn = nullptr;
    return;
  }
  tasks_.push_back(std::move(fn));
  loop_cv_.notify_one();
}

void BridgeBackend::request_quit(int code) {
  std::lock_guard lock(loop_mu_);
  if (!quit_) {
    quit_ = true;
    exit_code_ = code;
  }
  loop_cv_.notify_all();
}

int BridgeBackend::run(App& app) {
  app_ = &app;
  std::signal(SIGPIPE, SIG_IGN);

  const auto& windows = app.config().windows;
  if (!windows.empty()) label_ = windows.front().label;
  for (const auto& w : windows) windows_.insert(w.label);
  if (windows_.empty()) windows_.insert(label_);

  auto token = platform::random_token();
  if (!token) {
    std::cerr << "[bridge] cannot draw a token: " << platform::os_error_text(errno) << std::endl;
    return 1;
  }
  token_ = *token;

  // Port 0: the kernel picks a free port.
  auto listener = net::open_listener("127.0.0.1", 0);
  if (!listener.ok()) {
    std::cerr << "[bridge] cannot listen on 127.0.0.1: " << listener.error() << std::endl;
    return 1;
  }
  listener_ = listener.value();
  std::string port = std::to_string(net::listener_port(listener_));
  host_ = "127.0.0.1:" + port;
  origin_ = "http://" + host_;

  // SIGTERM and SIGINT end the loop like a closed window, so the facilities
  // still close what they hold.
  if (g_signal_pipe[0] < 0 && ::pipe2(g_signal_pipe, O_CLOEXEC) != 0) {
    std::cerr << "[bridge] cannot create a pipe: " << platform::os_error_text(errno) << std::endl;
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  struct sigaction old_term {
  }, old_int{};
  ::sigaction(SIGTERM, &sa, &old_term);
  ::sigaction(SIGINT, &sa, &old_int);
  std::thread signal_watch([this] {
    for (;;) {
      unsigned char b = 0;
      ssize_t n = ::read(g_signal_pipe[0], &b, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || b == 0) return;
      request_quit(128 + b);
    }
  });
  auto stop_signal_watch = [&] {
    unsigned char zero = 0;
    (void)!::write(g_signal_pipe[1], &zero, 1);
    signal_watch.join();
    ::sigaction(SIGTERM, &old_term, nullptr);
    ::sigaction(SIGINT, &old_int, nullptr);
  };

  // The loop is ready: the window exists, then the setup step runs, before
  // any connection is accepted.
  app.on_ready();

  page_block_ = script_block(app.page_scripts());

  gate_->backend = this;
  auto started = net::PollServer::start(listener_, bridge_settings(), [gate = gate_](std::string_view raw) {
    std::shared_lock lock(gate->mu);
    return gate->backend != nullptr ? gate->backend->answer(raw) : net::Reply{};
  });
  if (!started.ok()) {
    std::cerr << "[bridge] cannot start serving: " << started.error() << std::endl;
    stop_signal_watch();
    return 1;
  }
  server_ = std::move(started).value();
  std::printf("BRIDGE_URL=%s/?t=%s\n", origin_.c_str(), token_.c_str());
  std::fflush(stdout);

  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(loop_mu_);
      loop_cv_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
      if (quit_) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::cerr << "[bridge] a task failed: " << e.what() << std::endl;
    }
  }

  stop_serving();
  stop_signal_watch();
  std::lock_guard lock(loop_mu_);
  return exit_code_;
}

void BridgeBackend::stop_serving() {
  stopping_ = true;
  server_->stop();

  // Tasks still queued are dropped; the calls inside them are answered as
  // ended without an answer.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(loop_mu_);
    loop_closed_ = true;
    dropped.swap(tasks_);
  }
  dropped.clear();

  {
    std::lock_guard lock(ev_mu_);
    for (auto& s : streams_) s.stream->close();
    streams_.clear();
  }

  // The answer to the call that ended the loop (closing the window) may
  // still be on its way out: let the connection loop send it before the
  // process exits, or the page sees its last call fail. Then the server's
  // threads are ended and waited for: none outlives this backend.
  server_->wait_ended(std::chrono::seconds(2));
  server_->close_now();
}

bool BridgeBackend::token_matches(const std::string* given) const {
  return given != nullptr && net::constant_time_equal(*given, token_);
}

net::Reply BridgeBackend::answer(std::string_view raw) {
  if (raw.empty()) return {};  // the client left without a word
  auto text = [](int status, const std::string& body) { return whole(net::text_response(status, body)); };
  const auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string_view::npos) {
    // The loop stops reading a head past its limit, else at the deadline.
    if (raw.size() > kMaxHeadBytes) return text(431, "request head too large");
    return text(408, "the request took too long");
  }
  if (head_end > kMaxHeadBytes) return text(431, "request head too large");
  HttpRequest req;
  if (auto err = net::parse_request_head(raw.substr(0, head_end), &req, single_value_headers())) {
    return text(err->status, err->text);
  }
  std::size_t length = 0;
  if (auto err = net::body_length(req, kMaxBodyBytes, &length)) return text(err->status, err->text);
  req.body = std::string(raw.substr(head_end + 4, length));
  if (req.body.size() < length) return text(408, "the request took too long");
  return route(req);
}

net::Reply BridgeBackend::route(const HttpRequest& req) {
  auto text = [](int status, const std::string& body) { return whole(net::text_response(status, body)); };
  // Only this server's own name: a page of another site that rebinds a name
  // to 127.0.0.1 still sends its own name here.
  const std::string* host = req.header("host");
  if (host == nullptr) return text(400, "missing Host header");
  if (*host != host_) return text(403, "wrong Host");
  const std::string* origin = req.header("origin");
  if (origin != nullptr && *origin != origin_) return text(403, "request from another origin refused");

  const std::string& path = req.path;
  if (path.rfind("/__ipc/", 0) == 0) {
    if (req.method != "POST") return text(405, "calls are POST requests");
    if (!token_matches(req.header("x-bridge-token"))) return text(403, "missing or wrong token");
    return handle_call(req);
  }
  if (path == "/__events") {
    if (req.method != "GET") return text(405, "the event stream is a GET request");
    auto t = net::query_param(req.query, "t");
    if (!token_matches(t ? &*t : req.header("x-bridge-token"))) return text(403, "missing or wrong token");
    return serve_events(net::query_param(req.query, "p").value_or(""));
  }
  if (path.rfind("/__control/", 0) == 0) {
    if (req.method != "POST") return text(405, "controls are POST requests");
    if (!token_matches(req.header("x-bridge-token"))) return text(403, "missing or wrong token");
    return whole(handle_control(path.substr(11), req));
  }
  if (req.method != "GET" && req.method != "HEAD") return text(405, "method not allowed");
  return whole(serve_asset(req), req.method == "HEAD");
}

BridgeBackend::Response BridgeBackend::serve_asset(const HttpRequest& req) {
  auto asset = app_->config().assets.serve(req.path);
  if (!asset) return net::text_response(404, "not found");
  if (asset->mime != "text/html") {
    std::string type = asset->mime;
    if (type.rfind("text/", 0) == 0 || type == "application/json") type += "; charset=utf-8";
    return Response{200, type, std::move(asset->body)};
  }
  // Pages carry the token in their scripts, so only a holder of it gets one.
  auto t = net::query_param(req.query, "t");
  if (!token_matches(t ? &*t : nullptr)) {
    return net::text_response(403, "missing or wrong token");
  }
  if (req.method == "GET") {
    // A page (re)loads: the listeners of the previous page are gone. What a
    // page left open in the facilities ends when its own event stream does,
    // since other pages may still be open.
    post([this] {
      app_->listeners().clear_window(label_);
      std::lock_guard lock(ev_mu_);
      backlog_.erase(label_);
    });
  }
  const std::string page = std::to_string(++pages_served_);
  std::string block = script_block({transport_script(token_, label_, page)}) + page_block_;
  return Response{200, "text/html; charset=utf-8", inject_into_html(asset->body, block)};
}

net::Reply BridgeBackend::handle_call(const HttpRequest& req) {
  auto name = net::percent_decode(std::string_view(req.path).substr(7));
  if (!name || name->empty()) return whole(net::text_response(400, "malformed command name"));

  Call call;
  call.window = label_;
  call.origin = origin_;  // the Origin, when sent, was checked to be ours
  call.name = *name;
  if (const std::string* page = req.header(kPageHeader)) call.page = *page;
  const std::string* type = req.header("content-type");
  if (type != nullptr && type->rfind("application/octet-stream", 0) == 0) {
    call.payload = Payload::of_bytes(std::vector<std::uint8_t>(req.body.begin(), req.body.end()));
  } else if (req.body.empty()) {
    call.payload = Payload::of(Json::object());
  } else {
    auto parsed = shell::parse_json(req.body, "the request body");
    if (!parsed.ok()) return whole(net::text_response(400, parsed.error()));
    call.payload = Payload::of(std::move(parsed).value());
  }

  // The answer comes from another thread whenever the command ends; till
  // then the connection waits in the loop. A call dropped unanswered is
  // answered by its resolver as it goes.
  auto stream = std::make_shared<net::Stream>();
  call.reply = Resolver([stream](std::string envelope) {
    stream->send(net::build_response(Response{200, "application/json", std::move(envelope)}));
    stream->close();
  });
  post([this, call = std::move(call)]() mutable { app_->handle_call(std::move(call)); });
  return net::Reply{{}, net::Verdict::None, std::move(stream)};
}

net::Reply BridgeBackend::serve_events(const std::string& page) {
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\nCache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\nConnection: keep-alive\r\n\r\nretry: 1000\n\n";
  auto stream = std::make_shared<net::Stream>(": keep-alive\n\n", kKeepAliveEvery);
  if (!page.empty()) {
    // The page went away (closed, reloaded, its process gone): what it left
    // open ends, on the main loop, as a reset does in the desktop program.
    stream->on_end([gate = gate_, window = label_, page] {
      std::shared_lock lock(gate->mu);
      BridgeBackend* self = gate->backend;
      if (self == nullptr || self->stopping_) return;
      self->post([self, window, page] { self->app_->page_reset(window, page); });
    });
  }
  std::lock_guard lock(ev_mu_);
  if (stopping_) return whole(net::text_response(503, "the bridge is stopping"));
  auto it = backlog_.find(label_);
  if (it != backlog_.end()) {
    for (auto& frame : it->second) stream->send(std::move(frame));
    backlog_.erase(it);
  }
  streams_.push_back(EventStream{label_, stream});
  return net::Reply{head, net::Verdict::None, std::move(stream)};
}

void BridgeBackend::deliver_event(const std::string& window, const Json& message) {
  std::string frame = "data: " + dump(message) + "\n\n";
  {
    std::lock_guard lock(ev_mu_);
    bool delivered = false;
    streams_.remove_if([](const EventStream& s) { return s.stream->ended(); });
    for (auto& s : streams_) {
      if (s.window == window && s.stream->send(frame)) delivered = true;
    }
    if (!delivered && windows_.count(window) > 0) {
      // No page is connected right now: keep it for the next stream.
      auto& q = backlog_[window];
      q.push_back(std::move(frame));
      while (q.size() > kMaxBacklogFrames) q.pop_front();
    }
  }
}

void BridgeBackend::destroy_window(const std::string& window) {
  if (windows_.erase(window) == 0) return;
  {
    std::lock_guard lock(ev_mu_);
    for (auto& s : streams_) {
      if (s.window == window) s.stream->close();
    }
    backlog_.erase(window);
  }
  if (windows_.empty()) request_quit(0);
}

void BridgeBackend::show_file_dialog(FileDialogKind kind, const FileDialogOptions& options, Resolver reply) {
  answer_dialog(kind_name(kind), to_json(options), false, std::move(reply));
}

void BridgeBackend::show_message_dialog(const MessageDialogOptions& options, Resolver reply) {
  answer_dialog("message", to_json(options), options.buttons == "Ok", std::move(reply));
}

void BridgeBackend::answer_dialog(const std::string& kind, Json options, bool lone_ok, Resolver reply) {
  Scripted outcome;
  {
    std::lock_guard lock(ctl_mu_);
    auto& queue = scripted_[kind];
    if (!queue.empty()) {
      outcome = std::move(queue.front());
      queue.pop_front();
    } else if (kind == "message") {
      outcome.answer = lone_ok;
    } else {
      outcome.answer = nullptr;  // a file dialog the user cancelled
    }
    Json entry = Json::object();
    entry["kind"] = kind;
    entry["options"] = std::move(options);
    if (outcome.error) entry["error"] = *outcome.error;
    else entry["answer"] = outcome.answer;
    dialog_log_.push_back(std::move(entry));
  }
  if (outcome.error) reply.reject(*outcome.error);
  else reply.resolve(std::move(outcome.answer));
}

std::optional<std::string> BridgeBackend::open_url(const std::string& url) {
  // Recorded, never opened: a test run must not start a browser of the user's.
  std::lock_guard lock(ctl_mu_);
  link_log_.push_back(url);
  return std::nullopt;
}

bool BridgeBackend::run_on_main(std::function<void()> fn) {
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  // Only the task holds the promise, so a dropped task breaks it.
  post([fn = std::move(fn), done = std::move(done)] {
    fn();
    done->set_value();
  });
  try {
    finished.get();
    return true;
  } catch (const std::future_error&) {
    return false;  // the loop ended and dropped the task
  }
}

BridgeBackend::Response BridgeBackend::handle_control(const std::string& what, const HttpRequest& req) {
  auto reply = [](int status, Json envelope) { return Response{status, "application/json", dump(envelope)}; };
  auto bad = [&](const std::string& text) { return reply(400, envelope_error(text)); };

  Json body = Json::object();
  if (!req.body.empty()) {
    auto parsed = shell::parse_json(req.body, "the request body");
    if (!parsed.ok()) return bad(parsed.error());
    body = std::move(parsed).value();
  }
  if (!body.is_object()) return bad("the request body must be a JSON object");

  if (what == "dialog") {
    auto kind = body.find("kind");
    if (kind == body.end() || !kind->is_string() || (*kind != "open" && *kind != "save" && *kind != "message")) {
      return bad("kind must be \"open\", \"save\" or \"message\"");
    }
    Scripted s;
    if (body.contains("error")) {
      if (!body["error"].is_string()) return bad("error must be a text");
      s.error = body["error"].get<std::string>();
    } else if (body.contains("answer")) {
      s.answer = body["answer"];
    }
    std::lock_guard lock(ctl_mu_);
    scripted_[kind->get<std::string>()].push_back(std::move(s));
    return reply(200, envelope_ok(nullptr));
  }
  if (what == "close") {
    if (!run_on_main([this] { app_->request_close(label_); })) {
      return reply(503, envelope_error("the bridge is stopping"));
    }
    return reply(200, envelope_ok(nullptr));
  }
  if (what == "emit") {
    auto event = body.find("event");
    if (event == body.end() || !event->is_string() || event->get<std::string>().empty()) {
      return bad("event must be a non-empty text");
    }
    // From this connection's thread, as a host thread would emit.
    app_->emit(event->get<std::string>(), body.contains("payload") ? body["payload"] : Json());
    return reply(200, envelope_ok(nullptr));
  }
  if (what == "log") {
    std::lock_guard lock(ctl_mu_);
    Json log = Json::object();
    log["dialogs"] = dialog_log_;
    log["links"] = link_log_;
    return reply(200, envelope_ok(std::move(log)));
  }
  return reply(404, envelope_error("no control named " + what));
}

}  // namespace tavrune::bridge
