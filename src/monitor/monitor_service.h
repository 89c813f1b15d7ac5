#pragma once
#include <optional>
#include <string>

#include "monitor/monitor_state.h"
#include "net/poll_server.h"
#include "platform/result.h"

namespace tavrune::monitor {

// What the Settings card shows about the service; members in this order.
struct MonitorStatus {
  bool running = false;
  bool enabled = false;
  std::uint16_t port = kDefaultMonitorPort;
  bool pin_set = false;
  std::string url;
};

MonitorConfig monitor_config_snapshot(const MonitorState& state);
bool monitor_is_running(const MonitorState& state);

// Stores the settings and starts, restarts or stops the server to match.
// A running server on the same port is left as it is (a new PIN applies to
// the next request all the same). A port that cannot be bound leaves the
// service stopped, with one "[monitor] bind failed on" line on stderr.
void apply_monitor_config(MonitorState& state, const MonitorConfig& config);

// Marks the service stopped and frees its port before returning; the loop
// that was serving ends on its own. Waits for no thread.
void stop_monitor(MonitorState& state);

// For a process about to exit: stops the service and every server still
// ending after a stop, cuts the requests still open (a data request waiting
// for a writer's lock is closed without an answer), and returns once every
// thread the service started has ended. The service is not started again
// afterwards.
void shutdown_monitor(MonitorState& state);

// The machine's local-network IPv4 address: the local end of a UDP socket
// connected (nothing is sent) to an address outside every private range.
std::optional<std::string> detect_lan_ip();

// detect_lan_ip, or "127.0.0.1".
std::string lan_ip_or_loopback();

MonitorStatus monitor_get_status(const MonitorState& state);

// Saves the settings to `config_path` (port 0 becomes 8787; with keep_pin the
// stored PIN is kept and `pin` is ignored), applies them, and reports the
// outcome. The OS error text when the file cannot be written; the settings in
// memory and the server are then unchanged.
Result<MonitorStatus> monitor_save(MonitorState& state, const std::string& config_path, bool enabled,
                                   std::uint16_t port, const std::string& pin, bool keep_pin);

// The answer bytes for one request, as the server's workers build them,
// from the settings, the lock-out and the data answers of `state` (never its
// runtime record, which a server's copy leaves out). The page, health and
// refusals are answered at once; a data request is handed to the data
// answers' thread, with a deadline kBusyWait from its arrival, and the reply
// follows from there, also after a stop.
net::Reply answer_request(std::string_view bytes, const net::Peer& peer, const MonitorState& state);

}  // namespace tavrune::monitor
