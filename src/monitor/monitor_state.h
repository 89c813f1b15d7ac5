#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "monitor/data_answers.h"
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

  // The limits and deadlines every started server gets; tests shorten them.
  net::PollServerSettings server_settings = default_server_settings();

  static net::PollServerSettings default_server_settings() {
    net::PollServerSettings s;
    s.name = "monitor";
    return s;
  }

  MonitorState(std::string path, MonitorConfig cfg)
      : db_path(std::move(path)), answers(std::make_shared<DataAnswers>(db_path)) {
    config->value = std::move(cfg);
    current_port->value = 0;
  }
};

}  // namespace tavrune::monitor
