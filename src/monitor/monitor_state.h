#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "monitor/data_answers.h"
#include "monitor/pin_lockout.h"
#include "net/poll_server.h"

namespace tavrune::monitor {

inline constexpr std::uint16_t kDefaultMonitorPort = 8787;

// The consultation settings, kept in "monitor-config.json".
struct MonitorConfig {
  bool enabled = false;
  std::uint16_t port = kDefaultMonitorPort;
  std::string pin;
};

struct MonitorRuntime {
  bool running = false;
  // Counts the starts and stops: a server's loop that ends on its own marks
  // the service stopped only while no later start or stop has happened.
  std::uint64_t generation = 0;
  // The running server, for stop_monitor.
  std::shared_ptr<net::PollServer> server;
  // Servers stopped whose loops may still be sending what they took in,
  // for shutdown_monitor to wait for.
  std::vector<std::shared_ptr<net::PollServer>> stopped;
};

// The host's one shared state. Copies share the three guarded values and the
// kept answers, so the copy held by the shell and the copies held by server
// threads agree.
struct MonitorState {
  template <typename T>
  struct Guarded {
    std::mutex mu;
    T value;
  };

  std::string db_path;
  std::shared_ptr<Guarded<MonitorConfig>> config = std::make_shared<Guarded<MonitorConfig>>();
  std::shared_ptr<Guarded<MonitorRuntime>> runtime = std::make_shared<Guarded<MonitorRuntime>>();
  std::shared_ptr<Guarded<std::uint16_t>> current_port = std::make_shared<Guarded<std::uint16_t>>();
  std::shared_ptr<DataAnswers> answers;
  // Wrong PINs per client address, kept across restarts; cleared when the
  // PIN changes.
  std::shared_ptr<PinLockout> lockout = std::make_shared<PinLockout>();

  // The limits and deadlines every started server gets; tests shorten them.
  net::PollServerSettings server_settings = default_server_settings();

  static net::PollServerSettings default_server_settings() {
    net::PollServerSettings s;
    s.name = "monitor";
    // Requests still being read hold at most this much memory, from one
    // address and in all.
    s.pending_per_address = 4 * 1024 * 1024;
    s.pending_total = 32 * 1024 * 1024;
    // A body sent after a refused head (a POST of a few megabytes) is read
    // and dropped, so the client can send it whole and read the answer
    // rather than meet a reset.
    s.drain_limit = 8 * 1024 * 1024;
    s.drain_time = std::chrono::seconds(2);
    // A stopped server still sends the data answers it took in. Each is
    // given by its deadline, kBusyWait from its arrival, however long the
    // shop stays locked; the margin covers the writing of the last ones.
    s.stop_grace = DataAnswers::kBusyWait + std::chrono::seconds(5);
    return s;
  }

  MonitorState(std::string path, MonitorConfig cfg)
      : db_path(std::move(path)), answers(std::make_shared<DataAnswers>(db_path)) {
    config->value = std::move(cfg);
    current_port->value = 0;
  }
};

}  // namespace tavrune::monitor
