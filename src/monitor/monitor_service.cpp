#include "monitor/monitor_service.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "monitor/consultation_http.h"
#include "monitor/consultation_page.h"
#include "monitor/monitor_config.h"
#include "shell/panic.h"

namespace tavrune::monitor {

namespace {

// TEST-NET-1: outside every private range and never routed to anyone; a UDP
// connect only picks the route, so nothing is ever sent there.
constexpr const char* kRouteProbeAddress = "192.0.2.1";

// Kept answers are sent without a copy and written again on one thread of
// their own, but each request's own small buffers pass through the
// allocator's per-thread arenas, which keep what they freed. So whenever the
// last answer being built is done, free memory goes back to the system, at
// most once per interval (a trim walks every arena under its lock).
class ArenaTrim {
 public:
  ArenaTrim() { in_flight_.fetch_add(1, std::memory_order_relaxed); }
  ~ArenaTrim() {
    if (in_flight_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    auto last = last_.load(std::memory_order_relaxed);
    if (now - last < kInterval.count()) return;
    if (last_.compare_exchange_strong(last, now)) ::malloc_trim(0);
  }
  ArenaTrim(const ArenaTrim&) = delete;
  ArenaTrim& operator=(const ArenaTrim&) = delete;

 private:
  static constexpr std::chrono::steady_clock::duration kInterval = std::chrono::milliseconds(100);
  static inline std::atomic<int> in_flight_{0};
  static inline std::atomic<std::chrono::steady_clock::rep> last_{0};
};

void forget_proven_phones(MonitorState& state) {
  std::lock_guard lock(state.runtime->mu);
  if (state.runtime->value.server) state.runtime->value.server->forget_proven();
}

}  // namespace

MonitorConfig monitor_config_snapshot(const MonitorState& state) {
  std::lock_guard lock(state.config->mu);
  return state.config->value;
}

bool monitor_is_running(const MonitorState& state) {
  std::lock_guard lock(state.runtime->mu);
  return state.runtime->value.running;
}

void stop_monitor(MonitorState& state) {
  std::vector<std::shared_ptr<net::PollServer>> ended;
  {
    std::lock_guard lock(state.runtime->mu);
    auto& rt = state.runtime->value;
    rt.running = false;
    ++rt.generation;
    // The data answers that server took in are still written, each by its
    // own deadline, and sent by its loop, which ends once they are; nothing
    // here waits for them. The server is kept until then, so that an exit
    // meanwhile can wait for its threads.
    if (rt.server) {
      rt.server->stop();
      rt.stopped.push_back(std::move(rt.server));
    }
    std::erase_if(rt.stopped, [&](auto& server) {
      if (!server->wait_ended(std::chrono::milliseconds(0))) return false;
      ended.push_back(std::move(server));
      return true;
    });
  }
  state.answers->release();
  // Loops already ended: their threads have nothing left to do. Waited for
  // outside the runtime lock, which a loop's last step may take.
  for (auto& server : ended) server->close_now();
}

void shutdown_monitor(MonitorState& state) {
  std::vector<std::shared_ptr<net::PollServer>> servers;
  {
    std::lock_guard lock(state.runtime->mu);
    auto& rt = state.runtime->value;
    rt.running = false;
    ++rt.generation;
    if (rt.server) servers.push_back(std::move(rt.server));
    for (auto& server : rt.stopped) servers.push_back(std::move(server));
    rt.stopped.clear();
  }
  // Outside the runtime lock, which a loop's last step may take.
  for (auto& server : servers) server->close_now();
  state.answers->close();
}

void apply_monitor_config(MonitorState& state, const MonitorConfig& config) {
  bool pin_changed;
  {
    std::lock_guard lock(state.config->mu);
    pin_changed = state.config->value.pin != config.pin;
    state.config->value = config;
  }
  // A new PIN makes every earlier guess moot: all lock-outs end. Nor has
  // any phone proved it: none keeps its connections ahead of the others.
  if (pin_changed) {
    state.lockout->clear();
    forget_proven_phones(state);
  }
  if (!config.enabled) {
    stop_monitor(state);
    return;
  }
  {
    std::lock_guard rt_lock(state.runtime->mu);
    std::lock_guard port_lock(state.current_port->mu);
    if (state.runtime->value.running && state.current_port->value == config.port) return;
  }
  stop_monitor(state);

  const std::string address = "0.0.0.0:" + std::to_string(config.port);
  auto listener = net::open_listener("0.0.0.0", config.port);
  if (!listener) {
    std::fprintf(stderr, "[monitor] bind failed on %s: %s\n", address.c_str(), listener.error().c_str());
    std::fflush(stderr);
    return;
  }

  std::uint64_t generation;
  {
    std::lock_guard lock(state.runtime->mu);
    state.runtime->value.running = true;
    generation = ++state.runtime->value.generation;
  }
  {
    std::lock_guard lock(state.current_port->mu);
    state.current_port->value = config.port;
  }

  // The server's own copy: the same settings, lock-out and answers. The
  // runtime record keeps the server (and, once stopped, until its threads
  // are waited for), so the server reaches that record only weakly and
  // holds no copy of it: no cycle keeps a server, or this state, alive.
  MonitorState shared = state;
  shared.runtime = nullptr;
  std::weak_ptr runtime = state.runtime;
  auto server = net::PollServer::start(*listener, state.server_settings,
                                       net::PeerHandler([shared](std::string_view bytes, const net::Peer& peer) {
                                         return answer_request(bytes, peer, shared);
                                       }),
                                       [runtime, generation] {
                                         auto rt = runtime.lock();
                                         if (!rt) return;
                                         std::lock_guard lock(rt->mu);
                                         if (rt->value.generation == generation) rt->value.running = false;
                                       });
  if (!server) shell::panic("failed to spawn thread: " + server.error());
  std::lock_guard lock(state.runtime->mu);
  if (state.runtime->value.generation == generation) {
    state.runtime->value.server = std::move(server).value();
  } else {
    server.value()->stop();
    state.runtime->value.stopped.push_back(std::move(server).value());
  }
}

std::optional<std::string> detect_lan_ip() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in probe{};
  probe.sin_family = AF_INET;
  probe.sin_port = htons(80);
  ::inet_pton(AF_INET, kRouteProbeAddress, &probe.sin_addr);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  char text[INET_ADDRSTRLEN] = {};
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&probe), sizeof probe) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
      ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) != nullptr) {
    out = text;
  }
  ::close(fd);
  return out;
}

std::string lan_ip_or_loopback() { return detect_lan_ip().value_or("127.0.0.1"); }

MonitorStatus monitor_get_status(const MonitorState& state) {
  MonitorConfig config = monitor_config_snapshot(state);
  std::string url = "http://" + lan_ip_or_loopback() + ":" + std::to_string(config.port);
  return MonitorStatus{monitor_is_running(state), config.enabled, config.port, !config.pin.empty(), url};
}

Result<MonitorStatus> monitor_save(MonitorState& state, const std::string& config_path, bool enabled,
                                   std::uint16_t port, const std::string& pin, bool keep_pin) {
  if (port == 0) port = kDefaultMonitorPort;
  MonitorConfig config{enabled, port, keep_pin ? monitor_config_snapshot(state).pin : pin};
  if (auto err = save_monitor_config(config_path, config)) return Error{*err};
  apply_monitor_config(state, config);
  std::string ip = lan_ip_or_loopback();
  bool running = monitor_is_running(state);
  return MonitorStatus{running, enabled, port, !config.pin.empty(), "http://" + ip + ":" + std::to_string(port)};
}

net::Reply answer_request(std::string_view bytes, const net::Peer& peer, const MonitorState& state) {
  ArenaTrim trim;
  const ParsedRequest req = parse_request(bytes);
  const std::string pin = monitor_config_snapshot(state).pin;
  Routed routed = route(req, pin, *state.lockout, peer.address);
  if (routed.to != Routed::To::Data) return to_reply(respond(routed, consultation_page()));

  // The data is read on the data answers' thread, so the workers stay free
  // for the page and health; the reply follows from there.
  auto later = std::make_shared<net::Later>();
  DataRequest request = std::move(routed.data);
  state.answers->ask(std::move(request), peer.received + DataAnswers::kBusyWait,
                     [later, routed](std::optional<Result<DataAnswers::Text>> read) {
                       if (!read || later->abandoned()) return later->give(net::Reply{});
                       later->give(to_reply(respond(routed, *read)));
                     });
  return net::Reply::later(std::move(later));
}

}  // namespace tavrune::monitor
