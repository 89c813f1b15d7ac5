#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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
};

// The host's one shared state. Copies share the three guarded values, so the
// copy held by the shell and the copies held by server threads agree.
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

  MonitorState(std::string path, MonitorConfig cfg) : db_path(std::move(path)) {
    config->value = std::move(cfg);
    current_port->value = 0;
  }
};

}  // namespace tavrune::monitor
