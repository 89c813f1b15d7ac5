#include "net/poll_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "net/http.h"
#include "platform/os_error.h"

namespace tavrune::net {

using Clock = std::chrono::steady_clock;

struct PollServer::Shared {
  PollServerSettings settings;
  PeerHandler handler;
  std::function<void()> on_failure;

  // The listener and the wake-up descriptor are closed by the loop only;
  // stop() touches them under this lock, so it never reaches a number the
  // system has since given to another file.
  std::mutex fd_mu;
  int listener = -1;
  int wake = -1;
  bool closed = false;
  std::atomic<bool> stopping{false};
  std::atomic<bool> cut{false};  // close every connection now and end
  // Counts forget_proven(): an accepted secret proves its address only when
  // none came between the request's arrival and its answer.
  std::atomic<std::uint64_t> proof_epoch{0};

  // Work for the workers and their answers for the loop.
  struct Job {
    std::uint64_t id;
    std::string request;
    Peer peer;
  };
  struct Done {
    std::uint64_t id;
    Reply reply;
  };
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Job> jobs;
  std::deque<Done> done;
  std::deque<std::uint64_t> streams_ready;  // streams with bytes queued or closing
  bool workers_end = false;

  // Set once the loop has closed everything (or never started).
  std::mutex end_mu;
  std::condition_variable ended_cv;
  bool loop_ended = false;

  void mark_ended() {
    {
      std::lock_guard lock(end_mu);
      loop_ended = true;
    }
    ended_cv.notify_all();
  }

  void wake_loop() {
    std::lock_guard lock(fd_mu);
    if (!closed && wake >= 0) {
      std::uint64_t one = 1;
      (void)!::write(wake, &one, sizeof one);
    }
  }
};

struct Stream::Owner {
  std::weak_ptr<PollServer::Shared> server;
  std::uint64_t id = 0;

  void notify() const {
    auto sh = server.lock();
    if (!sh) return;
    try {
      std::lock_guard lock(sh->mu);
      sh->streams_ready.push_back(id);
    } catch (...) {
      return;  // out of memory: the keep-alive or the next send wakes it
    }
    sh->wake_loop();
  }
};

struct Later::Owner {
  std::weak_ptr<PollServer::Shared> server;
  std::uint64_t id = 0;
};

void Later::give(Reply reply) {
  std::lock_guard lock(mu_);
  if (done_ || abandoned_) return;
  done_ = true;
  if (!owner_) {
    given_ = std::make_unique<Reply>(std::move(reply));
    return;
  }
  auto sh = owner_->server.lock();
  const std::uint64_t id = owner_->id;
  owner_.reset();
  if (!sh) return;
  try {
    std::lock_guard server_lock(sh->mu);
    sh->done.push_back({id, std::move(reply)});
  } catch (...) {
    return;  // out of memory: the connection ends with the server
  }
  sh->wake_loop();
}

bool Later::abandoned() const {
  std::lock_guard lock(mu_);
  return abandoned_;
}

std::string address_text(std::uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  if (::inet_ntop(AF_INET, &a, text, sizeof text) == nullptr) return "?";
  return text;
}

Stream::Stream(std::string keepalive, std::chrono::milliseconds every)
    : keepalive_(std::move(keepalive)), every_(every) {}

bool Stream::send(std::string bytes) {
  std::shared_ptr<Owner> owner;
  {
    std::lock_guard lock(mu_);
    if (ended_ || closing_) return false;
    queued_ += bytes;
    owner = owner_;
  }
  if (owner) owner->notify();
  return true;
}

void Stream::close() {
  std::shared_ptr<Owner> owner;
  {
    std::lock_guard lock(mu_);
    if (ended_ || closing_) return;
    closing_ = true;
    owner = owner_;
  }
  if (owner) owner->notify();
}

bool Stream::ended() const {
  std::lock_guard lock(mu_);
  return ended_ || closing_;
}

void Stream::on_end(std::function<void()> fn) {
  std::lock_guard lock(mu_);
  on_end_ = std::move(fn);
}

namespace {

constexpr std::uint64_t kListenerId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::size_t kSpareDescriptors = 256;
// Unless set, one address holds at most this fraction of all connections,
// and never fewer than kLeastShare of them.
constexpr std::size_t kShareDivisor = 16;
constexpr std::size_t kLeastShare = 4;
// The addresses that proved the secret, at most this many (the owner's
// devices); past it the one that proved it least recently is forgotten.
constexpr std::size_t kProvenLimit = 64;

void log_line(const PollServerSettings& s, const std::string& text) {
  std::cerr << "[" << s.name << "] " << text << std::endl;
}

// The soft descriptor limit, raised to the hard one first.
std::size_t descriptor_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1024;
  if (lim.rlim_cur < lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  if (lim.rlim_cur == RLIM_INFINITY) return 1u << 20;
  return static_cast<std::size_t>(lim.rlim_cur);
}

void worker_main(std::shared_ptr<PollServer::Shared> sh) {
  for (;;) {
    PollServer::Shared::Job job;
    {
      std::unique_lock lock(sh->mu);
      sh->cv.wait(lock, [&] { return !sh->jobs.empty() || sh->workers_end; });
      if (sh->jobs.empty()) return;
      job = std::move(sh->jobs.front());
      sh->jobs.pop_front();
    }
    Reply reply;
    try {
      reply = sh->handler(job.request, job.peer);
    } catch (const std::exception& e) {
      reply = Reply{};
      try {
        log_line(sh->settings, std::string("request failed: ") + e.what());
      } catch (...) {
      }
    } catch (...) {
      reply = Reply{};
    }
    try {
      std::lock_guard lock(sh->mu);
      sh->done.push_back({job.id, std::move(reply)});
    } catch (...) {
      continue;  // out of memory: the loop's write deadline closes it
    }
    sh->wake_loop();
  }
}

}  // namespace

class PollLoop {
 public:
  explicit PollLoop(std::shared_ptr<PollServer::Shared> sh) : sh_(std::move(sh)), s_(sh_->settings) {}

  bool init() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) return false;
    std::size_t limit = descriptor_limit();
    cap_ = s_.max_connections != 0 ? s_.max_connections
                                   : (limit > kSpareDescriptors + 16 ? limit - kSpareDescriptors : 16);
    per_address_ =
        s_.max_per_address != 0 ? s_.max_per_address : std::min(cap_, std::max(kLeastShare, cap_ / kShareDivisor));
    return watch(sh_->listener, kListenerId, EPOLLIN) && watch(sh_->wake, kWakeId, EPOLLIN);
  }

  void run() {
    bool failed = false;
    while (!(listener_gone_ && conns_.empty())) {
      if (sh_->cut.load()) break;
      if (!listener_gone_ && sh_->stopping.load()) close_listener();
      if (listener_gone_ && Clock::now() >= give_up_) {
        end_streams();
        continue;  // nothing may be left to wait for
      }
      int timeout = next_timeout();
      epoll_event events[128];
      int n = ::epoll_wait(epoll_, events, 128, timeout);
      if (n < 0 && errno != EINTR) {
        log_line(s_, "the connection loop failed: " + platform::os_error_text(errno));
        failed = true;
        break;
      }
      for (int i = 0; i < n; ++i) {
        const auto id = events[i].data.u64;
        if (id == kListenerId) {
          if (!accept_all()) {
            failed = !sh_->stopping.load();
            close_listener();
          }
        } else if (id == kWakeId) {
          std::uint64_t count;
          (void)!::read(sh_->wake, &count, sizeof count);
        } else {
          on_ready(id, events[i].events);
        }
      }
      take_answers();
      take_streams();
      expire();
      ripen();
      if (accept_paused_ && !listener_gone_ && Clock::now() >= accept_resume_) {
        accept_paused_ = false;
        rewatch(sh_->listener, kListenerId, EPOLLIN);
      }
    }
    finish(failed);
  }

 private:
  // Streaming: everything queued so far is sent; waiting for more.
  enum class State { Reading, Queued, Held, Writing, Streaming, Draining };
  // What a connection that serves no request waits for, in the order in
  // which such connections give way to a newcomer: its head (or body), the
  // end of a refusal's hold, its client closing after the whole answer, its
  // client taking the rest of the answer.
  enum class Wait { Head, Held, Unread, Writing };
  struct Conn {
    int fd = -1;
    std::uint32_t peer = 0;
    State state = State::Reading;
    std::string buf;
    std::size_t need = 0;  // while reading a body: the whole request's size
    SharedBytes tail;      // sent after buf
    std::shared_ptr<Stream> stream;
    std::shared_ptr<Later> later;  // the reply another thread will give
    std::size_t pending = 0;       // bytes of buf counted against the caps while reading
    std::size_t sent = 0;          // of buf, then of tail
    std::size_t drained = 0;
    Clock::time_point deadline;
    // Serving no request: in its address's `idle` or `fresh`.
    bool waits = false;
    bool idle = false;
    Wait wait = Wait::Head;
    Clock::time_point since;        // when it began to wait
    std::uint64_t proof_epoch = 0;  // the forget_proven() count when its request was taken
  };
  using Waiter = std::tuple<Wait, Clock::time_point, std::uint64_t>;
  // What one address holds.
  struct Address {
    std::size_t held = 0;  // connections open
    // Of them, those serving no request, by what they wait for, then the
    // oldest first: those that have waited idle_after, and the others.
    std::set<Waiter> idle;
    std::set<Waiter> fresh;
  };

  bool watch(int fd, std::uint64_t id, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0;
  }
  void rewatch(int fd, std::uint64_t id, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev);
  }

  void set_deadline(std::uint64_t id, Conn& c, Clock::time_point when) {
    deadlines_.erase({c.deadline, id});
    c.deadline = when;
    deadlines_.insert({when, id});
  }

  int next_timeout() const {
    auto now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    if (!deadlines_.empty()) next = deadlines_.begin()->first;
    if (!ripening_.empty()) next = std::min(next, ripening_.begin()->first);
    if (accept_paused_) next = std::min(next, accept_resume_);
    if (listener_gone_) next = std::min(next, give_up_);
    if (next == Clock::time_point::max()) return -1;
    if (next <= now) return 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    return static_cast<int>(std::min<long long>(ms, 60000));
  }

  // Accepts every waiting connection; false when the listener is unusable.
  bool accept_all() {
    for (;;) {
      sockaddr_in addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(sh_->listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        switch (errno) {
          case EAGAIN: return true;
          case EBADF:
          case EINVAL:
          case ENOTSOCK: return false;
          case EMFILE:
          case ENFILE:
          case ENOBUFS:
          case ENOMEM:
            // Out of descriptors or memory: pause accepting for a moment
            // rather than spin on a listener that stays readable.
            accept_paused_ = true;
            accept_resume_ = Clock::now() + std::chrono::milliseconds(100);
            rewatch(sh_->listener, kListenerId, 0);
            return true;
          default: continue;  // aborted connections, network errors, EINTR
        }
      }
      std::uint32_t peer = addr.sin_family == AF_INET ? addr.sin_addr.s_addr : 0;
      const auto known = addresses_.find(peer);
      const std::size_t held = known == addresses_.end() ? 0 : known->second.held;
      if (held >= per_address_ || (conns_.size() >= cap_ && !make_room(peer))) {
        ::close(fd);
        continue;
      }
      std::uint64_t id = next_id_++;
      if (!watch(fd, id, EPOLLIN)) {
        ::close(fd);
        continue;
      }
      Conn& c = conns_[id];
      c.fd = fd;
      c.peer = peer;
      ++addresses_[peer].held;
      wait_on_client(id, c, Wait::Head);
      set_deadline(id, c, Clock::now() + s_.head_deadline);
      // A request that came with the connection is taken at once, so a
      // client sending several at once is not waiting on all of them when
      // the next is accepted.
      read_request(id, c);
    }
  }

  // The server is full and a connection comes from `peer`, below its share:
  // a connection serving no request gives way (see max_per_address). An
  // idle one (it has waited idle_after) is taken first, from the address
  // holding the most connections that serve no request among those holding
  // an idle one, when it holds at least two more of them than `peer` does: a
  // client that has just sent its requests, however many, is passed over
  // while an idle connection qualifies, and its requests being answered do
  // not count against it.
  // Failing that, any connection serving no request of the address holding
  // the most of them, when it holds at least two more than all `peer`
  // holds. An address that proved the secret gives way to none and takes
  // from the address holding the most, whatever the counts. False when no
  // connection gives way.
  bool make_room(std::uint32_t peer) {
    sync_proven();
    ripen();
    std::size_t waiting = 0;
    std::size_t held = 0;
    if (auto mine = addresses_.find(peer); mine != addresses_.end()) {
      waiting = mine->second.idle.size() + mine->second.fresh.size();
      held = mine->second.held;
    }
    const bool proven = proven_.count(peer) != 0;
    return give_way(by_idle_, peer, proven ? 1 : waiting + 2) || give_way(by_waiting_, peer, proven ? 1 : held + 2);
  }
  // The address on top of `by` gives way when it holds at least `floor`:
  // an idle connection if it has one, else another that serves no request,
  // by what it waits for (see Wait), the oldest first.
  bool give_way(const std::set<std::pair<std::size_t, std::uint32_t>>& by, std::uint32_t peer, std::size_t floor) {
    if (by.empty()) return false;
    const auto [most, address] = *by.rbegin();
    if (address == peer || most < floor) return false;
    const Address& a = addresses_.at(address);
    drop(std::get<2>(*(a.idle.empty() ? a.fresh : a.idle).begin()));
    return true;
  }

  // `c` serves no request from now on and waits for `what`; a stream serves
  // its client until it ends.
  void wait_on_client(std::uint64_t id, Conn& c, Wait what) {
    stop_waiting(id, c);
    if (c.stream) return;
    Address& a = addresses_.at(c.peer);
    unindex(c.peer, a);
    c.waits = true;
    c.wait = what;
    c.since = Clock::now();
    c.idle = s_.idle_after.count() <= 0;
    (c.idle ? a.idle : a.fresh).insert({what, c.since, id});
    if (!c.idle) ripening_.insert({c.since + s_.idle_after, id});
    index(c.peer, a);
  }
  void stop_waiting(std::uint64_t id, Conn& c) {
    if (!c.waits) return;
    Address& a = addresses_.at(c.peer);
    unindex(c.peer, a);
    (c.idle ? a.idle : a.fresh).erase({c.wait, c.since, id});
    if (!c.idle) ripening_.erase({c.since + s_.idle_after, id});
    index(c.peer, a);
    c.waits = false;
  }
  // Those that have now waited idle_after count as idle.
  void ripen() {
    const auto now = Clock::now();
    while (!ripening_.empty() && ripening_.begin()->first <= now) {
      const std::uint64_t id = ripening_.begin()->second;
      ripening_.erase(ripening_.begin());
      Conn& c = conns_.at(id);
      Address& a = addresses_.at(c.peer);
      unindex(c.peer, a);
      a.fresh.erase({c.wait, c.since, id});
      a.idle.insert({c.wait, c.since, id});
      c.idle = true;
      index(c.peer, a);
    }
  }
  void count_out(std::uint64_t id, Conn& c) {
    stop_waiting(id, c);
    auto it = addresses_.find(c.peer);
    if (it != addresses_.end() && --it->second.held == 0) addresses_.erase(it);
  }
  // by_idle_ and by_waiting_ list the addresses that have not proved the
  // secret; each change to an address's sets is made between these two.
  void unindex(std::uint32_t peer, const Address& a) {
    if (proven_.count(peer) != 0) return;
    const std::size_t n = a.idle.size() + a.fresh.size();
    if (!a.idle.empty()) by_idle_.erase({n, peer});
    if (n != 0) by_waiting_.erase({n, peer});
  }
  void index(std::uint32_t peer, const Address& a) {
    if (proven_.count(peer) != 0) return;
    const std::size_t n = a.idle.size() + a.fresh.size();
    if (!a.idle.empty()) by_idle_.insert({n, peer});
    if (n != 0) by_waiting_.insert({n, peer});
  }

  // An answer accepted the secret from `peer`, for a request taken in
  // `epoch`: the address has proved it, unless the secret changed since.
  void prove(std::uint32_t peer, std::uint64_t epoch) {
    sync_proven();
    if (epoch != epoch_) return;
    if (auto it = proven_.find(peer); it != proven_.end()) {
      it->second = ++proofs_;
      return;
    }
    if (proven_.size() >= kProvenLimit) {
      auto least = std::min_element(proven_.begin(), proven_.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
      const std::uint32_t gone = least->first;
      proven_.erase(least);
      if (auto a = addresses_.find(gone); a != addresses_.end()) index(gone, a->second);
    }
    if (auto a = addresses_.find(peer); a != addresses_.end()) unindex(peer, a->second);
    proven_[peer] = ++proofs_;
  }
  // After forget_proven(), no address has proved the secret.
  void sync_proven() {
    const std::uint64_t now = sh_->proof_epoch.load();
    if (now == epoch_) return;
    epoch_ = now;
    auto was = std::move(proven_);
    proven_.clear();
    for (const auto& [peer, when] : was) {
      if (auto a = addresses_.find(peer); a != addresses_.end()) index(peer, a->second);
    }
  }

  void on_ready(std::uint64_t id, std::uint32_t events) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    switch (c.state) {
      case State::Reading: read_request(id, c); break;
      case State::Writing:
        if (events & (EPOLLERR | EPOLLHUP)) return drop(id);
        write_some(id, c);
        break;
      case State::Draining: drain(id, c); break;
      // The client of a waiting stream sent bytes or left: what it sends
      // is dropped, its leaving ends the stream, as while draining.
      case State::Streaming: drain(id, c); break;
      case State::Queued:
      case State::Held:
        // Nothing is asked of these; only a hang-up or an error wakes them.
        if (events & (EPOLLERR | EPOLLHUP)) drop(id);
        break;
    }
  }

  void read_request(std::uint64_t id, Conn& c) {
    for (;;) {
      const std::size_t old = c.buf.size();
      const std::size_t size = c.need != 0 ? std::min<std::size_t>(c.need - old, 64 * 1024) : s_.read_chunk;
      c.buf.resize(old + size);
      ssize_t n = ::recv(c.fd, c.buf.data() + old, size, 0);
      const int err = errno;
      c.buf.resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      if (n < 0 && err == EINTR) continue;
      if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) return;
      if (n <= 0) return dispatch(id, c);  // the peer closed, or a read failed
      if (!hold_pending(id, c)) return;    // closed: over a cap
      if (c.need != 0) {
        if (c.buf.size() >= c.need) return dispatch(id, c);
        continue;
      }
      auto end = c.buf.find("\r\n\r\n", old >= 3 ? old - 3 : 0);
      if (end == std::string::npos) {
        if (c.buf.size() > s_.head_limit) return dispatch(id, c);
        continue;
      }
      c.need = request_size(std::string_view(c.buf).substr(0, end));
      if (c.need == 0 || c.buf.size() >= c.need) return dispatch(id, c);
    }
  }

  // The size of the whole request, head and body, when its body is to be
  // read; 0 when the head alone goes to the handler.
  std::size_t request_size(std::string_view head) const {
    if (s_.body_limit == 0) return 0;
    HttpRequest req;
    std::size_t length = 0;
    if (parse_request_head(head, &req) || body_length(req, s_.body_limit, &length) || length == 0) return 0;
    return head.size() + 4 + length;
  }

  // Counts what `c` now holds of its unfinished request; past a cap, closes
  // the newest connection still being read, of this address or of the
  // address holding the most. False when that was `c` itself.
  bool hold_pending(std::uint64_t id, Conn& c) {
    if (s_.pending_per_address == 0 && s_.pending_total == 0) return true;
    auto& mine = pending_[c.peer];
    if (c.pending == 0) mine.reading.insert(id);
    mine.bytes += c.buf.size() - c.pending;
    pending_total_ += c.buf.size() - c.pending;
    c.pending = c.buf.size();
    const std::uint32_t peer = c.peer;
    bool alive = true;
    auto close_newest = [&](std::uint32_t of) {
      const std::uint64_t newest = *pending_[of].reading.rbegin();
      if (newest == id) alive = false;
      drop(newest);
    };
    while (s_.pending_per_address != 0 && pending_.count(peer) != 0 && pending_[peer].bytes > s_.pending_per_address) {
      close_newest(peer);
    }
    while (s_.pending_total != 0 && pending_total_ > s_.pending_total && !pending_.empty()) {
      auto most = std::max_element(pending_.begin(), pending_.end(),
                                   [](const auto& a, const auto& b) { return a.second.bytes < b.second.bytes; });
      close_newest(most->first);
    }
    return alive;
  }

  void release_pending(std::uint64_t id, Conn& c) {
    if (c.pending == 0) return;
    auto it = pending_.find(c.peer);
    if (it != pending_.end()) {
      it->second.bytes -= c.pending;
      it->second.reading.erase(id);
      if (it->second.reading.empty()) pending_.erase(it);
    }
    pending_total_ -= c.pending;
    c.pending = 0;
  }

  void dispatch(std::uint64_t id, Conn& c) {
    release_pending(id, c);
    stop_waiting(id, c);
    c.proof_epoch = sh_->proof_epoch.load();
    c.state = State::Queued;
    rewatch(c.fd, id, 0);
    deadlines_.erase({c.deadline, id});
    c.deadline = Clock::time_point::max();
    {
      std::lock_guard lock(sh_->mu);
      sh_->jobs.push_back({id, std::move(c.buf), Peer{c.peer, Clock::now()}});
    }
    c.buf.clear();
    sh_->cv.notify_one();
  }

  void take_answers() {
    std::deque<PollServer::Shared::Done> done;
    {
      std::lock_guard lock(sh_->mu);
      done.swap(sh_->done);
    }
    for (auto& d : done) {
      auto it = conns_.find(d.id);
      if (it == conns_.end()) continue;  // the client hung up meanwhile
      Conn& c = it->second;
      c.later.reset();
      if (d.reply.deferred) {
        // Given already, it is sent now; otherwise the connection waits for it.
        auto later = std::move(d.reply.deferred);
        std::unique_ptr<Reply> given;
        bool waiting = false;
        {
          std::lock_guard lock(later->mu_);
          if (later->given_) {
            given = std::move(later->given_);
          } else if (!later->done_) {
            auto owner = std::make_shared<Later::Owner>();
            owner->server = sh_;
            owner->id = d.id;
            later->owner_ = std::move(owner);
            waiting = true;
          }
        }
        if (!given) {
          if (waiting) {
            c.later = std::move(later);
          } else {
            drop(d.id);  // given and lost to a lack of memory: nothing will come
          }
          continue;
        }
        d.reply = std::move(*given);
        d.reply.deferred.reset();  // one level of waiting only
      }
      if (d.reply.stream) {
        c.stream = std::move(d.reply.stream);
        auto owner = std::make_shared<Stream::Owner>();
        owner->server = sh_;
        owner->id = d.id;
        std::lock_guard lock(c.stream->mu_);
        c.stream->owner_ = std::move(owner);
      } else if (d.reply.bytes.empty() && d.reply.tail.view.empty()) {
        drop(d.id);
        continue;
      }
      c.buf = std::move(d.reply.bytes);
      c.tail = std::move(d.reply.tail);
      c.sent = 0;
      if (d.reply.verdict == Verdict::Accepted) prove(c.peer, c.proof_epoch);
      auto delay = hold_for(c.peer, d.reply.verdict);
      if (delay.count() > 0) {
        c.state = State::Held;
        wait_on_client(d.id, c, Wait::Held);
        set_deadline(d.id, c, Clock::now() + delay);
      } else {
        start_writing(d.id, c);
      }
    }
  }

  // How long a refusal to this address is held back.
  std::chrono::milliseconds hold_for(std::uint32_t peer, Verdict v) {
    if (v == Verdict::Accepted) refusals_.erase(peer);
    if (v != Verdict::Refused) return std::chrono::milliseconds(0);
    if (refusals_.size() > 65536 && refusals_.count(peer) == 0) refusals_.clear();
    std::size_t count = ++refusals_[peer];
    if (count <= s_.refusals_before_backoff) return std::chrono::milliseconds(0);
    std::size_t doublings = std::min<std::size_t>(count - s_.refusals_before_backoff - 1, 20);
    std::chrono::milliseconds delay = s_.backoff_first * (1LL << doublings);
    return std::min(delay, s_.backoff_max);
  }

  void start_writing(std::uint64_t id, Conn& c) {
    c.state = State::Writing;
    wait_on_client(id, c, Wait::Writing);
    set_deadline(id, c, Clock::now() + s_.write_deadline);
    rewatch(c.fd, id, EPOLLOUT);
    write_some(id, c);
  }

  void write_some(std::uint64_t id, Conn& c) {
    bool moved = false;  // a client taking its answer is not idle
    for (;;) {
      const std::size_t total = c.buf.size() + c.tail.view.size();
      while (c.sent < total) {
        // The rest of buf and the rest of the tail in one call.
        iovec parts[2];
        std::size_t count = 0;
        if (c.sent < c.buf.size()) parts[count++] = {c.buf.data() + c.sent, c.buf.size() - c.sent};
        const std::size_t in_tail = c.sent > c.buf.size() ? c.sent - c.buf.size() : 0;
        if (in_tail < c.tail.view.size()) {
          parts[count++] = {const_cast<char*>(c.tail.view.data()) + in_tail, c.tail.view.size() - in_tail};
        }
        msghdr msg{};
        msg.msg_iov = parts;
        msg.msg_iovlen = count;
        ssize_t n = ::sendmsg(c.fd, &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          if (moved) wait_on_client(id, c, Wait::Writing);
          return;
        }
        if (n < 0) return drop(id);
        c.sent += static_cast<std::size_t>(n);
        moved = true;
      }
      c.tail = {};  // let go of a shared answer as soon as it is sent
      if (!c.stream) break;
      bool closing = false;
      {
        std::lock_guard lock(c.stream->mu_);
        c.buf.clear();
        c.buf.swap(c.stream->queued_);
        c.sent = 0;
        closing = c.stream->closing_;
      }
      if (!c.buf.empty()) continue;
      if (closing) {
        end_stream(c);
        break;
      }
      // All sent: wait for more without a write deadline, watching only for
      // the client leaving (and sending the keep-alive when it is due).
      c.state = State::Streaming;
      rewatch(c.fd, id, EPOLLIN | EPOLLRDHUP);
      set_deadline(id, c,
                   c.stream->every_.count() > 0 && !c.stream->keepalive_.empty() ? Clock::now() + c.stream->every_
                                                                                 : Clock::time_point::max());
      return;
    }
    std::string().swap(c.buf);
    ::shutdown(c.fd, SHUT_WR);
    c.state = State::Draining;
    wait_on_client(id, c, Wait::Unread);
    rewatch(c.fd, id, EPOLLIN);
    set_deadline(id, c, Clock::now() + s_.drain_time);
    drain(id, c);
  }

  // Bytes were queued on these streams, or they were closed.
  void take_streams() {
    std::deque<std::uint64_t> ready;
    {
      std::lock_guard lock(sh_->mu);
      ready.swap(sh_->streams_ready);
    }
    for (auto id : ready) {
      auto it = conns_.find(id);
      if (it == conns_.end() || it->second.state != State::Streaming) continue;
      start_writing(id, it->second);
    }
  }

  // After a stop, streams left open past the grace are closed; other
  // connections keep their own deadlines.
  void end_streams() {
    give_up_ = Clock::time_point::max();
    std::vector<std::uint64_t> open;
    for (auto& [id, c] : conns_) {
      if (c.stream || c.later) open.push_back(id);
    }
    for (auto id : open) drop(id);
  }

  static void end_stream(Conn& c) {
    if (!c.stream) return;
    std::function<void()> ended;
    {
      std::lock_guard lock(c.stream->mu_);
      c.stream->ended_ = true;
      c.stream->queued_.clear();
      c.stream->owner_.reset();
      ended.swap(c.stream->on_end_);
    }
    c.stream.reset();
    if (ended) {
      try {
        ended();
      } catch (...) {
        // The loop goes on whatever the one told of the end does.
      }
    }
  }

  void drain(std::uint64_t id, Conn& c) {
    char sink[4096];
    for (;;) {
      ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) return drop(id);
      c.drained += static_cast<std::size_t>(n);
      if (c.drained > s_.drain_limit) return drop(id);
    }
  }

  void expire() {
    auto now = Clock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
      auto id = deadlines_.begin()->second;
      deadlines_.erase(deadlines_.begin());
      auto it = conns_.find(id);
      if (it == conns_.end()) continue;
      Conn& c = it->second;
      c.deadline = Clock::time_point::max();
      switch (c.state) {
        case State::Reading: dispatch(id, c); break;  // answered from what arrived
        case State::Held: start_writing(id, c); break;
        case State::Streaming:
          c.buf = c.stream->keepalive_;
          start_writing(id, c);
          break;
        default: drop(id); break;
      }
    }
  }

  void drop(std::uint64_t id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    end_stream(c);
    if (c.later) {
      std::lock_guard lock(c.later->mu_);
      c.later->abandoned_ = true;
      c.later->owner_.reset();
    }
    release_pending(id, c);
    deadlines_.erase({c.deadline, id});
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    count_out(id, c);
    conns_.erase(it);
  }

  // A stopped or failed server accepts nothing more and drops the requests
  // still arriving; answers already being built or sent are finished.
  void close_listener() {
    if (listener_gone_) return;
    listener_gone_ = true;
    give_up_ = Clock::now() + s_.stop_grace;
    {
      std::lock_guard lock(sh_->fd_mu);
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sh_->listener, nullptr);
      ::close(sh_->listener);
      sh_->listener = -1;
    }
    std::vector<std::uint64_t> reading;
    for (auto& [id, c] : conns_) {
      if (c.state == State::Reading) reading.push_back(id);
    }
    for (auto id : reading) drop(id);
  }

  void finish(bool failed) {
    close_listener();
    std::vector<std::uint64_t> left;
    for (auto& [id, c] : conns_) left.push_back(id);
    for (auto id : left) drop(id);
    {
      std::lock_guard lock(sh_->mu);
      sh_->workers_end = true;
      sh_->jobs.clear();  // their connections are closed
    }
    sh_->cv.notify_all();
    {
      std::lock_guard lock(sh_->fd_mu);
      sh_->closed = true;
      ::close(sh_->wake);
      sh_->wake = -1;
    }
    ::close(epoll_);
    sh_->mark_ended();
    if (failed && sh_->on_failure) sh_->on_failure();
  }

  std::shared_ptr<PollServer::Shared> sh_;
  const PollServerSettings& s_;
  int epoll_ = -1;
  std::size_t cap_ = 0;
  std::size_t per_address_ = 0;
  bool listener_gone_ = false;
  bool accept_paused_ = false;
  Clock::time_point accept_resume_;
  Clock::time_point give_up_ = Clock::time_point::max();
  std::uint64_t next_id_ = 2;
  std::unordered_map<std::uint64_t, Conn> conns_;
  std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines_;
  std::unordered_map<std::uint32_t, Address> addresses_;
  // The addresses that have not proved the secret, by how many connections
  // they hold that serve no request: those with an idle one, and all.
  std::set<std::pair<std::size_t, std::uint32_t>> by_idle_;
  std::set<std::pair<std::size_t, std::uint32_t>> by_waiting_;
  // Connections serving no request, by when they count as idle.
  std::set<std::pair<Clock::time_point, std::uint64_t>> ripening_;
  // The addresses that proved the secret, each with when it last did.
  std::unordered_map<std::uint32_t, std::uint64_t> proven_;
  std::uint64_t proofs_ = 0;
  std::uint64_t epoch_ = 0;  // the forget_proven() count proven_ is of
  std::unordered_map<std::uint32_t, std::size_t> refusals_;
  struct Pending {
    std::size_t bytes = 0;
    std::set<std::uint64_t> reading;  // connections holding some of them, oldest first
  };
  std::unordered_map<std::uint32_t, Pending> pending_;
  std::size_t pending_total_ = 0;
};

Result<int> open_listener(const std::string& address, std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return Error{platform::os_error_text(EINVAL)};
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Error{platform::os_error_text(errno)};
  int one = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1024) != 0) {
    int err = errno;
    ::close(fd);
    return Error{platform::os_error_text(err)};
  }
  return fd;
}

std::uint16_t listener_port(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

Result<std::shared_ptr<PollServer>> PollServer::start(int listener, PollServerSettings settings, RawHandler handler,
                                                      std::function<void()> on_failure) {
  return start(listener, std::move(settings),
               PeerHandler([h = std::move(handler)](std::string_view request, const Peer&) { return h(request); }),
               std::move(on_failure));
}

Result<std::shared_ptr<PollServer>> PollServer::start(int listener, PollServerSettings settings, PeerHandler handler,
                                                      std::function<void()> on_failure) {
  // A client that goes away mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  auto sh = std::make_shared<Shared>();
  sh->settings = std::move(settings);
  sh->handler = std::move(handler);
  sh->on_failure = std::move(on_failure);
  sh->listener = listener;
  sh->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  auto fail = [&](const std::string& text) -> Result<std::shared_ptr<PollServer>> {
    {
      std::lock_guard lock(sh->mu);
      sh->workers_end = true;
    }
    sh->cv.notify_all();
    ::close(listener);
    if (sh->wake >= 0) ::close(sh->wake);
    sh->closed = true;
    sh->mark_ended();
    return Error{text};
  };
  if (sh->wake < 0) return fail(platform::os_error_text(errno));
  auto loop = std::make_shared<PollLoop>(sh);
  if (!loop->init()) return fail(platform::os_error_text(errno));
  auto server = std::make_shared<PollServer>(sh);
  try {
    const std::size_t workers = std::max<std::size_t>(1, sh->settings.workers);
    server->threads_.reserve(workers + 1);
    for (std::size_t i = 0; i < workers; ++i) server->threads_.emplace_back([sh] { worker_main(sh); });
    server->threads_.emplace_back([loop, sh] {
      try {
        loop->run();
      } catch (...) {
        // Nothing in the loop throws but allocation; the server then stops.
        sh->mark_ended();
      }
    });
  } catch (const std::system_error& e) {
    auto result = fail(platform::os_error_text(e.code().value()));
    for (auto& t : server->threads_) t.join();  // workers told to end, with nothing queued
    server->threads_.clear();
    return result;
  }
  return server;
}

PollServer::~PollServer() {
  for (auto& t : threads_) {
    if (t.joinable()) t.detach();
  }
}

void PollServer::close_now() {
  shared_->cut = true;
  stop();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(threads_mu_);
    threads.swap(threads_);
  }
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else {
      t.join();
    }
  }
}

void PollServer::stop() {
  shared_->stopping = true;
  {
    std::lock_guard lock(shared_->fd_mu);
    if (shared_->listener >= 0) ::shutdown(shared_->listener, SHUT_RDWR);
  }
  shared_->wake_loop();
}

void PollServer::forget_proven() { ++shared_->proof_epoch; }

bool PollServer::wait_ended(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->end_mu);
  return shared_->ended_cv.wait_for(lock, limit, [&] { return shared_->loop_ended; });
}

}  // namespace tavrune::net
