#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "net/http.h"

namespace tavrune::net {

// Every limit a server holds its clients to, set in one place so that one
// client cannot hurt the program: too many connections, a slow or endless
// request, a huge head or body.
struct ServerSettings {
  std::string name = "server";  // names the server in its log lines
  std::size_t max_connections = 64;
  std::size_t max_head_bytes = 64 * 1024;
  std::size_t max_body_bytes = 256 * 1024 * 1024;
  // The whole request, head and body, must have arrived within this time.
  std::chrono::milliseconds request_deadline{std::chrono::seconds(30)};
  // Each single send or receive after that (answers, streams) within this.
  std::chrono::milliseconds io_timeout{std::chrono::seconds(30)};
  std::set<std::string> single_value_headers = kSingleValueHeaders;
};

// One accepted connection, as a handler sees it.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  // Sends every byte; false when the peer is gone or a send timed out.
  bool send(std::string_view data) const;

 private:
  int fd_;
};

// Answers one request. nullopt when the handler kept the connection for
// itself (an event stream) and has served it to its end.
using Handler = std::function<std::optional<HttpResponse>(Connection&, const HttpRequest&)>;

// One accept loop, one thread per connection up to the cap, one request per
// connection. SIGPIPE is never raised by its sockets and every exception of
// a handler is caught in its thread.
class Server {
 public:
  Server(ServerSettings settings, Handler handler);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds an IPv4 address ("127.0.0.1") at `port` (0: the kernel picks a
  // free one) and listens. The OS error text on failure.
  std::optional<std::string> listen(const std::string& address, std::uint16_t port);
  std::uint16_t port() const { return port_; }

  // Starts accepting on a thread of its own.
  void start();
  // No new connection is accepted; those open go on.
  void stop_accepting();
  // Stops accepting, ends the reading side of every open connection and
  // waits for their threads.
  void stop();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void accept_loop();
  void serve(int fd);

  const ServerSettings settings_;
  const Handler handler_;
  int listen_fd_ = -1;
  int wake_fds_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mu_;
  std::list<Worker> workers_;
  std::set<int> open_fds_;
};

}  // namespace tavrune::net
