#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace tavrune::net {

// A server for one-request connections in which no client can hold a thread:
// one loop (epoll) accepts, reads requests and writes answers for every
// connection; a few workers only turn a request's bytes into an answer's
// bytes. An idle or slow client costs one descriptor and a few bytes, never a
// thread, and every limit lives here. A connection may also outlive its
// request as a stream (server-sent events, or an answer another thread gives
// later); the loop writes what is queued on it, so waiting holds no thread
// either.
struct PollServerSettings {
  std::string name = "server";  // names the server in its log lines
  std::size_t workers = 4;      // also bounds how many answers are built at once
  std::size_t read_chunk = 2048;
  // Reading stops once the buffer holds the blank line that ends a head, or
  // more than this many bytes (the last chunk stays whole).
  std::size_t head_limit = 64 * 1024;
  // 0: only the head is read. Otherwise a head whose Content-Length is at
  // most this many bytes is read on to the end of its body; any other head
  // goes to the handler as soon as it is complete (the handler refuses it).
  std::size_t body_limit = 0;
  // From accept: what has arrived by then is answered as the request.
  std::chrono::milliseconds head_deadline{std::chrono::seconds(10)};
  // From the first byte of the answer to its last.
  std::chrono::milliseconds write_deadline{std::chrono::seconds(30)};
  // After the answer the writing side is shut and what the client still
  // sends is read and dropped for this long (or up to drain_limit bytes), so
  // that closing over unread bytes does not reset the answer away.
  std::chrono::milliseconds drain_time{std::chrono::milliseconds(500)};
  std::size_t drain_limit = 256 * 1024;
  // Bytes held in requests still being read, from one address and in all
  // (0: no cap). Past either cap the newest connection still being read
  // (of that address, or of the address holding the most) is closed.
  std::size_t pending_per_address = 0;
  std::size_t pending_total = 0;
  // 0: the soft RLIMIT_NOFILE (first raised to the hard one) less 256.
  std::size_t max_connections = 0;
  // Connections one address may hold. 0: a sixteenth of max_connections,
  // never fewer than 4 (nor more than all), so that a few addresses cannot
  // hold every slot. When the server is full, a connection from an address
  // below this takes the place of one that serves no request: one waiting
  // for its head or body, a refusal held back, an answer its client does not
  // read (still being written, or written and waiting for the client to
  // close). Taken first is an idle one (it has waited at least
  // idle_after) of the address holding the most connections that serve no
  // request among those holding an idle one, when that address holds at
  // least two more of them than the newcomer's (so none ends up holding more
  // than the one it took from; requests being answered do not count);
  // failing that, one of the address holding the most that serve no
  // request, when it holds at least two more than all the newcomer's
  // address holds. A request being answered is never closed for this, nor
  // any connection of an address that gave an accepted secret (a reply's
  // verdict Accepted) since forget_proven(); such an address takes the
  // place of any other's connection serving no request, whatever the counts.
  std::size_t max_per_address = 0;
  // How long a connection waits on its client before it counts as idle
  // above: a client that sends its requests at once is not idle while they
  // arrive, however many it sends.
  std::chrono::milliseconds idle_after{std::chrono::seconds(1)};
  // After this many refused attempts in a row from one address, each further
  // refusal is held back, first by backoff_first, doubling up to backoff_max.
  // The loop holds the answer; no worker waits.
  std::size_t refusals_before_backoff = 5;
  std::chrono::milliseconds backoff_first{std::chrono::milliseconds(250)};
  std::chrono::milliseconds backoff_max{std::chrono::seconds(5)};
  // After stop(), streams still open are given this long to end before the
  // loop closes them.
  std::chrono::milliseconds stop_grace{std::chrono::seconds(5)};
};

class PollLoop;

// The rest of a connection that outlives its request. Any thread queues
// bytes; the loop sends them in order, then ends the connection once close()
// was called and everything queued is sent.
class Stream {
 public:
  // `keepalive` is sent whenever nothing was sent for `every` (nothing when
  // empty), so that a lost client is noticed.
  explicit Stream(std::string keepalive = {}, std::chrono::milliseconds every = {});

  // Queues bytes; false once the stream has ended or is closing.
  bool send(std::string bytes);
  // Ends the stream after what is queued.
  void close();
  // True once the client is gone, the server stopped or close() was called.
  bool ended() const;
  // Runs `fn` once, on the loop's thread, when the connection has ended (the
  // client gone, the stream closed, the server stopped). Set it before the
  // stream is handed to the loop.
  void on_end(std::function<void()> fn);

 private:
  friend class PollLoop;
  struct Owner;

  mutable std::mutex mu_;
  std::string queued_;
  bool closing_ = false;
  bool ended_ = false;
  std::shared_ptr<Owner> owner_;  // set once the loop holds the connection
  std::function<void()> on_end_;
  const std::string keepalive_;
  const std::chrono::milliseconds every_;
};

// How an answer bears on the client's attempts at a secret.
enum class Verdict { None, Refused, Accepted };

class Later;

// Bytes an answer sends without copying them: a view that stays valid while
// `owner` is held (no owner for text that lives as long as the program). A
// large answer kept between requests is then shared by every connection
// sending it, instead of being copied into a buffer of its size per request.
struct SharedBytes {
  std::string_view view;
  std::shared_ptr<const void> owner;
};

struct Reply {
  Reply() = default;
  Reply(std::string b, Verdict v = Verdict::None, std::shared_ptr<Stream> s = nullptr, SharedBytes t = {})
      : bytes(std::move(b)), tail(std::move(t)), verdict(v), stream(std::move(s)) {}
  // An answer that another thread gives later (see Later).
  static Reply later(std::shared_ptr<Later> l) {
    Reply r;
    r.deferred = std::move(l);
    return r;
  }

  // The whole answer as sent is `bytes`, then `tail`; both empty: close
  // without one.
  std::string bytes;
  SharedBytes tail;
  Verdict verdict = Verdict::None;
  // When set, the connection stays open after `bytes` and `tail` (which may
  // then be empty) and sends what is queued on the stream.
  std::shared_ptr<Stream> stream;
  // When set, everything above is ignored: the connection waits, holding no
  // thread, for the reply given to this.
  std::shared_ptr<Later> deferred;
};

// The promise of one connection's reply, given from any thread once it is
// known (a slow answer built away from the workers, which then stay free for
// the quick ones). The reply given is sent as a worker's would be; an empty
// one closes the connection without an answer.
class Later {
 public:
  // Hands the reply to the loop; only the first call counts.
  void give(Reply reply);
  // True once the reply is no longer wanted: the client left, or the server
  // stopped and its grace ran out.
  bool abandoned() const;

 private:
  friend class PollLoop;
  struct Owner;

  mutable std::mutex mu_;
  std::unique_ptr<Reply> given_;  // given before the loop held the connection
  bool done_ = false;
  bool abandoned_ = false;
  std::shared_ptr<Owner> owner_;
};

// Builds the answer to the bytes that were read. Runs on a worker; any
// exception is caught and the connection is closed without an answer.
using RawHandler = std::function<Reply(std::string_view request)>;

// Who sent a request and when it was whole.
struct Peer {
  std::uint32_t address = 0;  // IPv4, network byte order
  std::chrono::steady_clock::time_point received;
};

// A handler that also learns who asked.
using PeerHandler = std::function<Reply(std::string_view request, const Peer& peer)>;

// The address in its dotted form.
std::string address_text(std::uint32_t address);

// A TCP listener on an IPv4 address: close-on-exec, SO_REUSEADDR (a stopped
// server's port can be bound again at once), non-blocking. The descriptor or
// the OS error text.
Result<int> open_listener(const std::string& address, std::uint16_t port);

// The port a listener is bound to (0 when it cannot be read).
std::uint16_t listener_port(int fd);

class PollServer {
 public:
  struct Shared;

  // Starts the loop and its workers on a listener from open_listener, which
  // it then owns. Nothing waits for the threads but close_now(). When the
  // loop ends on its own (the listener failed), on_failure runs on its
  // thread. The error text when a thread cannot be created (nothing then
  // runs and the listener is closed).
  static Result<std::shared_ptr<PollServer>> start(int listener, PollServerSettings settings, RawHandler handler,
                                                   std::function<void()> on_failure = nullptr);
  static Result<std::shared_ptr<PollServer>> start(int listener, PollServerSettings settings, PeerHandler handler,
                                                   std::function<void()> on_failure = nullptr);

  // Shuts the listener down, so its port refuses connections and is free
  // for a new bind when this returns, and wakes the loop, which closes the
  // listener and the connections still being read, finishes the answers
  // already being built or written, and ends. Waits for nothing.
  void stop();

  // The secret changed: no address has proved it any more.
  void forget_proven();

  // Waits until the loop has ended, so the answers it was writing when
  // stop() was called have been sent; true when it ended within `limit`.
  // A process about to exit calls it so its last answers are not cut off.
  bool wait_ended(std::chrono::milliseconds limit);

  // For a process about to exit: stops, has the loop close every connection
  // still open at once (answers still awaited or being written are cut),
  // and waits for the loop and the workers to end. Called on one of the
  // server's own threads, it waits for none of them.
  void close_now();

  explicit PollServer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  // Waits for nothing: threads not waited for by close_now() run on to
  // their end by themselves.
  ~PollServer();
  PollServer(const PollServer&) = delete;
  PollServer& operator=(const PollServer&) = delete;

 private:
  std::shared_ptr<Shared> shared_;
  std::mutex threads_mu_;
  std::vector<std::thread> threads_;  // the loop and the workers
};

}  // namespace tavrune::net
