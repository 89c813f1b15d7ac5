/*
 * Serves HTTP over IPv4 with one accept thread and one thread per connection. listen() opens the
 * socket and a wake pipe, start() runs accept_loop(), and each admitted descriptor goes to a
 * worker running serve(), which reads the head and body, calls the handler and sends its answer.
 * The worker list and the set of open descriptors are shared between threads under mu_. listen()
 * must succeed before start(), and stop() ends the accept loop before it joins the workers.
 */
#include "net/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

#include "platform/os_error.h"

namespace tavrune::net {

namespace {

timeval to_timeval(std::chrono::milliseconds d) {
  // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
  return timeval{static_cast<time_t>(d.count() / 1000), static_cast<suseconds_t>((d.count() % 1000) * 1000)};
}

// Waits for bytes until `deadline`, then reads what is there. 0 when the
// peer closed, -1 on an error or when the deadline passed (`timed_out`).
ssize_t receive_by(int fd, char* buf, std::size_t size, std::chrono::steady_clock::time_point deadline,
                   bool* timed_out) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      *timed_out = true;
      return -1;
    }
    pollfd p{fd, POLLIN, 0};
    // poll takes an int, so a very long wait is cut to 2^30 ms. When it runs out, ready is 0 and
    // the loop works out the time left again.
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) continue;
    ssize_t n = ::recv(fd, buf, size, 0);
    // EAGAIN means the bytes poll announced are not there after all; going round again keeps the
    // deadline in force.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return n;
  }
}

}  // namespace

bool Connection::send(std::string_view data) const {
  while (!data.empty()) {
    // Without MSG_NOSIGNAL a peer that has gone would raise SIGPIPE, which by default ends the
    // process; with it the call fails with EPIPE.
    ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The kernel may take only part of the data, so the next round sends what is left.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Server::Server(ServerSettings settings, Handler handler)
    : settings_(std::move(settings)), handler_(std::move(handler)) {}

Server::~Server() {
  // The threads must be gone before the descriptors they poll are closed, since a closed number
  // can be given to another file.
  stop();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  for (int fd : wake_fds_) {
    if (fd >= 0) ::close(fd);
  }
}

std::optional<std::string> Server::listen(const std::string& address, std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return platform::os_error_text(EINVAL);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wake_fds_, O_CLOEXEC) != 0) {
    return platform::os_error_text(errno);
  }
  // getsockname has overwritten addr, so this is the real port even when 0 was asked for.
  port_ = ntohs(addr.sin_port);
  return std::nullopt;
}

void Server::start() {
  acceptor_ = std::thread([this] { accept_loop(); });
}

void Server::stop_accepting() {
  stopping_ = true;
  // The byte is never read, so the pipe stays readable and the loop sees it even if it was not yet
  // in poll.
  if (wake_fds_[1] >= 0) (void)!::write(wake_fds_[1], "x", 1);
  if (acceptor_.joinable()) acceptor_.join();
}

void Server::stop() {
  stop_accepting();
  {
    std::lock_guard lock(mu_);
    // A worker waiting for request bytes wakes with end of stream, while an answer can still be
    // sent. Workers close their descriptor under the same lock, so each number in the set still
    // belongs to its connection.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RD);
  }
  std::list<Worker> workers;
  {
    std::lock_guard lock(mu_);
    workers.swap(workers_);
  }
  // Joined without mu_, because a finishing worker needs that lock to remove its descriptor;
  // holding it here would deadlock.
  for (auto& w : workers) w.thread.join();
}

void Server::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0 || stopping_) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The connection stays queued when descriptors or memory run out, so poll would return at
        // once; the pause keeps the loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      continue;
    }
    std::lock_guard lock(mu_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        // done is set after the worker's last use of mu_, so this join under the lock cannot wait
        // for the lock itself.
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    // Finished workers were removed just above, so only running ones count: with a cap of 64, the
    // 65th at once gets the 503.
    if (workers_.size() >= settings_.max_connections) {
      Connection(fd).send(build_response(text_response(503, "too many connections")));
      ::close(fd);
      continue;
    }
    open_fds_.insert(fd);
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{std::thread([this, fd, done] {
                                try {
                                  serve(fd);
                                } catch (const std::exception& e) {
                                  std::cerr << "[" << settings_.name << "] connection failed: " << e.what()
                                            << std::endl;
                                } catch (...) {
                                  std::cerr << "[" << settings_.name << "] connection failed" << std::endl;
                                }
                                {
                                  std::lock_guard l(mu_);
                                  // Erased before the close, under one lock: once closed, the
                                  // number may come back from accept4 for a new connection.
                                  open_fds_.erase(fd);
                                  ::close(fd);
                                }
                                done->store(true);
                              }),
                              done});
  }
}

void Server::serve(int fd) {
  timeval tv = to_timeval(settings_.io_timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  Connection conn(fd);
  // One deadline covers head and body together, so a client sending a byte at a time does not
  // extend it.
  const auto deadline = std::chrono::steady_clock::now() + settings_.request_deadline;

  // An early refusal may leave part of the request unread; closing over
  // unread bytes resets the connection and can lose the answer, so the rest
  // is read and dropped for a moment first.
  auto answer = [&](int status, const std::string& text) {
    conn.send(build_response(text_response(status, text)));
    ::shutdown(fd, SHUT_WR);
    timeval linger{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &linger, sizeof linger);
    char sink[16384];
    std::size_t dropped = 0;
    // Bounded both ways: about 1 MiB in total, and one second of silence ends it.
    while (dropped < (1u << 20)) {
      ssize_t n = ::recv(fd, sink, sizeof sink, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      dropped += static_cast<std::size_t>(n);
    }
  };

  std::string buf;
  std::size_t head_end = std::string::npos;
  char chunk[16384];
  bool timed_out = false;
  while (head_end == std::string::npos) {
    ssize_t n = receive_by(fd, chunk, sizeof chunk, deadline, &timed_out);
    if (timed_out) return answer(408, "the request took too long");
    if (n <= 0) return;
    buf.append(chunk, static_cast<std::size_t>(n));
    // Searches the whole buffer, so a blank line split across two reads is still found.
    head_end = buf.find("\r\n\r\n");
    if (head_end == std::string::npos && buf.size() > settings_.max_head_bytes) {
      return answer(431, "request head too large");
    }
  }
  // The loop skips its size check once the blank line is found, so a head that passed the limit in
  // that same read is caught here.
  if (head_end > settings_.max_head_bytes) return answer(431, "request head too large");

  HttpRequest req;
  if (auto err = parse_request_head(std::string_view(buf).substr(0, head_end), &req, settings_.single_value_headers)) {
    return answer(err->status, err->text);
  }
  std::size_t length = 0;
  if (auto err = body_length(req, settings_.max_body_bytes, &length)) return answer(err->status, err->text);
  req.body = buf.substr(head_end + 4);
  // Bytes beyond the declared length are dropped, as a connection carries one request.
  if (req.body.size() > length) req.body.resize(length);
  while (req.body.size() < length) {
    ssize_t n = receive_by(fd, chunk, std::min(sizeof chunk, length - req.body.size()), deadline, &timed_out);
    if (timed_out) return answer(408, "the request took too long");
    if (n <= 0) return;
    req.body.append(chunk, static_cast<std::size_t>(n));
  }

  auto response = handler_(conn, req);
  if (!response) return;
  conn.send(build_response(*response, req.method == "HEAD"));
}

}  // namespace tavrune::net
