// The shared connection loop beyond one head and one answer: request bodies
// read to their declared length, connections that stay open as streams, and
// shared bytes sent after a reply's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/http.h"
#include "net/poll_server.h"
#include "thread_ids.h"

namespace tavrune::net {
namespace {

using namespace std::chrono_literals;

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

void send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads until the server closes, then closes the socket.
std::string read_to_end(int fd) {
  std::string answer;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

// Reads until `count` bytes have come (or the server closed).
std::string read_some(int fd, std::size_t count) {
  std::string got;
  char buf[4096];
  while (got.size() < count) {
    ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - got.size()), 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

struct Running {
  std::shared_ptr<PollServer> server;
  std::uint16_t port = 0;

  Running(PollServerSettings settings, RawHandler handler) {
    auto listener = open_listener("127.0.0.1", 0);
    EXPECT_TRUE(listener.ok());
    port = listener_port(listener.value());
    auto started = PollServer::start(listener.value(), std::move(settings), std::move(handler));
    EXPECT_TRUE(started.ok());
    server = std::move(started).value();
  }
  ~Running() { server->stop(); }
};

TEST(PollServerBody, ReadsTheDeclaredBodyWithinItsLimit) {
  PollServerSettings settings;
  settings.read_chunk = 16;
  settings.body_limit = 100'000;
  settings.head_deadline = 300ms;
  // Each request is echoed whole, so the test sees what the handler got.
  Running r(settings, [](std::string_view raw) { return Reply{std::string(raw)}; });

  struct Case {
    std::string name;
    std::string head;
    std::string body;
    std::string handed;  // what reaches the handler
  };
  const std::string big(70'000, 'b');
  const Case cases[] = {
      {"body in the same packet", "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\n", "hi",
       "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"},
      {"body far past the head limit and the read chunk", "POST /b HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", big,
       "POST /b HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" + big},
      {"no declared length: the head alone", "GET /c HTTP/1.1\r\n\r\n", "", "GET /c HTTP/1.1\r\n\r\n"},
      // Past the limit, the handler refuses the head without its body.
      {"too large", "POST /d HTTP/1.1\r\nContent-Length: 100001\r\n\r\n", "",
       "POST /d HTTP/1.1\r\nContent-Length: 100001\r\n\r\n"},
  };
  for (const auto& c : cases) {
    int fd = connect_to(r.port);
    send_all(fd, c.head);
    // The body arrives later and in pieces.
    std::this_thread::sleep_for(20ms);
    for (std::size_t at = 0; at < c.body.size(); at += 30'000) send_all(fd, c.body.substr(at, 30'000));
    EXPECT_EQ(read_to_end(fd), c.handed) << c.name;
  }

  // A body that stops short is handed over, as it is, at the deadline.
  int fd = connect_to(r.port);
  send_all(fd, "POST /e HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_EQ(read_to_end(fd), "POST /e HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
}

TEST(PollServerStream, SendsWhatIsQueuedUntilClosedAndNoticesAClientLeaving) {
  std::mutex mu;
  std::shared_ptr<Stream> latest;
  std::promise<void> handed;
  auto handed_once = std::make_shared<std::once_flag>();
  PollServerSettings settings;
  settings.workers = 1;
  std::atomic<int> ends{0};
  std::promise<void> quiet_ended;
  Running r(settings, [&](std::string_view raw) {
    const bool quiet = raw.find("/quiet") != std::string_view::npos;
    auto stream = quiet ? std::make_shared<Stream>() : std::make_shared<Stream>(": ka\n", 50ms);
    stream->on_end([&, quiet] {
      if (++ends == 2 && quiet) quiet_ended.set_value();
    });
    stream->send("first;");  // queued before the loop holds the connection
    {
      std::lock_guard lock(mu);
      latest = stream;
    }
    std::call_once(*handed_once, [&] { handed.set_value(); });
    return Reply{"head;", Verdict::None, stream};
  });

  // Bytes queued from another thread follow the reply's own, in order, and
  // close() ends the connection after them; the keep-alive fills the gaps.
  int fd = connect_to(r.port);
  send_all(fd, "GET /events HTTP/1.1\r\n\r\n");
  handed.get_future().wait();
  EXPECT_EQ(read_some(fd, 11), "head;first;");
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mu);
    stream = latest;
  }
  EXPECT_EQ(read_some(fd, 5), ": ka\n");
  EXPECT_TRUE(stream->send("second;"));
  stream->close();
  EXPECT_FALSE(stream->send("late"));
  std::string rest = read_to_end(fd);
  EXPECT_EQ(rest.substr(rest.size() - 7), "second;") << rest;
  EXPECT_EQ(rest.find("late"), std::string::npos);

  EXPECT_EQ(ends, 1);  // told once, when the closed stream ended

  // A client that leaves ends its stream: the sender learns it, and is told.
  fd = connect_to(r.port);
  send_all(fd, "GET /quiet HTTP/1.1\r\n\r\n");
  EXPECT_EQ(read_some(fd, 11), "head;first;");
  {
    std::lock_guard lock(mu);
    stream = latest;
  }
  EXPECT_FALSE(stream->ended());
  ::close(fd);
  quiet_ended.get_future().wait();
  EXPECT_TRUE(stream->ended());
  EXPECT_FALSE(stream->send("nobody"));
  EXPECT_EQ(ends, 2);
}

TEST(PollServerStream, StopClosesStreamsLeftOpenAfterTheGrace) {
  PollServerSettings settings;
  settings.stop_grace = 100ms;
  auto stream = std::make_shared<Stream>();
  std::promise<void> handed;
  auto listener = open_listener("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  auto port = listener_port(listener.value());
  auto server = PollServer::start(listener.value(), settings, [&](std::string_view) {
                  handed.set_value();
                  return Reply{"", Verdict::None, stream};
                }).value();
  int fd = connect_to(port);
  send_all(fd, "POST /__ipc/wait HTTP/1.1\r\n\r\n");
  handed.get_future().wait();
  auto stopped = std::chrono::steady_clock::now();
  server->stop();
  EXPECT_EQ(read_to_end(fd), "");
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s);
  EXPECT_TRUE(stream->ended());
}

TEST(PollServerStop, WaitEndedReturnsOnceTheAnswerInProgressIsWritten) {
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  auto listener = open_listener("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  auto port = listener_port(listener.value());
  auto server = PollServer::start(listener.value(), PollServerSettings{}, [&, released](std::string_view) {
                  entered.set_value();
                  released.wait();
                  return Reply{"the last answer", Verdict::None, nullptr};
                }).value();
  int fd = connect_to(port);
  send_all(fd, "POST /__ipc/close HTTP/1.1\r\n\r\n");
  entered.get_future().wait();

  server->stop();
  // The answer is still being built: the loop has not ended.
  EXPECT_FALSE(server->wait_ended(50ms));
  release.set_value();
  EXPECT_TRUE(server->wait_ended(5s));
  // By then the answer has gone out whole.
  EXPECT_EQ(read_to_end(fd), "the last answer");
}

TEST(PollServerStop, WaitEndedReturnsOnceAnIdleServerStops) {
  auto listener = open_listener("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  auto server =
      PollServer::start(listener.value(), PollServerSettings{}, [](std::string_view) { return Reply{}; }).value();
  server->stop();
  EXPECT_TRUE(server->wait_ended(5s));
}

TEST(PollServerTail, SharedBytesFollowTheReplyWholeAndAreLetGoOnceSent) {
  // Numbers in a row: a byte lost, doubled or sent out of place shows.
  std::string numbers;
  for (int i = 0; numbers.size() < 6'000'000; ++i) numbers += std::to_string(i) + ',';
  const std::string_view big = numbers;

  struct Case {
    std::string name;
    std::string bytes;
    std::string_view tail;
    bool stream;  // a stream follows, queuing "after;" and closing
  };
  const Case cases[] = {
      {"head, then a tail far larger than a socket's buffer", "head;", big, false},
      {"a tail alone", "", big, false},
      {"a short tail", "h", big.substr(0, 3), false},
      {"a tail, then a stream", "head;", big, true},
  };
  std::mutex mu;
  const Case* current = nullptr;
  std::weak_ptr<const void> last_owner;
  PollServerSettings settings;
  settings.workers = 1;
  Running r(settings, [&](std::string_view) {
    std::lock_guard lock(mu);
    auto owner = std::make_shared<int>(0);
    last_owner = owner;
    std::shared_ptr<Stream> stream;
    if (current->stream) {
      stream = std::make_shared<Stream>();
      stream->send("after;");
      stream->close();
    }
    return Reply{current->bytes, Verdict::None, stream, SharedBytes{current->tail, owner}};
  });
  for (const auto& c : cases) {
    {
      std::lock_guard lock(mu);
      current = &c;
    }
    int fd = connect_to(r.port);
    send_all(fd, "GET / HTTP/1.1\r\n\r\n");
    // The client reads late, so the loop meets a full socket midway.
    std::this_thread::sleep_for(50ms);
    const std::string got = read_to_end(fd);
    const std::string expected = c.bytes + std::string(c.tail) + (c.stream ? "after;" : "");
    EXPECT_EQ(got.size(), expected.size()) << c.name;
    EXPECT_TRUE(got == expected) << c.name;
    auto let_go = [&] {
      std::lock_guard lock(mu);
      return last_owner.expired();
    };
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!let_go() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(let_go()) << c.name << ": the tail is still held";
  }
}

// A reply given later by another thread: the workers are free meanwhile,
// the handler learns the client's address, and a reply nobody waits for any
// more is known to be abandoned.
// A process about to exit: close_now() closes at once what would otherwise
// hold the loop for its grace or its deadlines (a reply not given yet, an
// answer its client does not read, a head still arriving), and when it
// returns the loop and every worker have ended.
TEST(PollServerStop, CloseNowCutsWhatIsOpenAndEndsEveryThread) {
  const auto before = test_support::thread_ids();
  std::mutex mu;
  std::vector<std::shared_ptr<Later>> waiting;
  std::atomic<int> asked{0};
  PollServerSettings settings;
  settings.workers = 3;
  // More than the sockets' buffers hold, written once and shared.
  auto large = std::make_shared<const std::string>(32 << 20, 'x');
  auto listener = open_listener("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  const auto port = listener_port(listener.value());
  auto server = PollServer::start(listener.value(), settings, [&](std::string_view raw) {
                  ++asked;
                  if (raw.find("/large") != std::string_view::npos) {
                    return Reply{"", Verdict::None, nullptr, SharedBytes{*large, large}};
                  }
                  auto later = std::make_shared<Later>();
                  std::lock_guard lock(mu);
                  waiting.push_back(later);
                  return Reply::later(later);
                }).value();
  const auto started = test_support::threads_added(before);
  EXPECT_EQ(started.size(), settings.workers + 1);

  // Each read below gives up after 3 s rather than wait for what would
  // otherwise end the connection.
  auto client = [&] {
    int fd = connect_to(port);
    timeval limit{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
  };
  int awaiting = client();
  send_all(awaiting, "GET /wait HTTP/1.1\r\n\r\n");
  int unread = client();
  int size = 4096;
  ::setsockopt(unread, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  send_all(unread, "GET /large HTTP/1.1\r\n\r\n");
  int reading = client();
  send_all(reading, "GET /unfinished HTTP/1.1\r\n");
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (asked < 2 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(asked, 2);

  const auto closing = std::chrono::steady_clock::now();
  server->close_now();
  // Well inside the default stop grace (5 s), write deadline (30 s) and head
  // deadline (10 s) it would otherwise wait for.
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
  EXPECT_TRUE(test_support::still_running(started).empty());
  EXPECT_TRUE(server->wait_ended(0ms));
  EXPECT_EQ(read_to_end(awaiting), "");
  EXPECT_LT(read_to_end(unread).size(), large->size());
  EXPECT_EQ(read_to_end(reading), "");
  // A reply given after the end goes nowhere.
  std::lock_guard lock(mu);
  for (auto& later : waiting) later->give(Reply{"late"});
}

TEST(PollServerLater, RepliesGivenFromAnotherThreadBeforeOrAfterTheLoopWaits) {
  std::mutex mu;
  std::vector<std::shared_ptr<Later>> waiting;
  std::vector<std::string> peers;
  PollServerSettings settings;
  settings.workers = 1;
  auto listener = open_listener("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  const auto port = listener_port(listener.value());
  auto server = PollServer::start(listener.value(), settings, PeerHandler([&](std::string_view raw, const Peer& peer) {
                                    std::lock_guard lock(mu);
                                    peers.push_back(address_text(peer.address));
                                    if (raw.find("/quick") != std::string_view::npos) return Reply{"quick"};
                                    auto later = std::make_shared<Later>();
                                    if (raw.find("/given") != std::string_view::npos) {
                                      later->give(Reply{"given at once"});  // before the loop holds it
                                    } else {
                                      waiting.push_back(later);
                                    }
                                    return Reply::later(later);
                                  }))
                    .value();
  auto waiting_count = [&] {
    std::lock_guard lock(mu);
    return waiting.size();
  };
  auto until = [&](std::size_t n) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (waiting_count() < n && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    return waiting_count() >= n;
  };

  int slow = connect_to(port);
  send_all(slow, "GET /slow HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(until(1));
  // The only worker is free: a quick request passes the slow one.
  int quick = connect_to(port);
  send_all(quick, "GET /quick HTTP/1.1\r\n\r\n");
  EXPECT_EQ(read_to_end(quick), "quick");
  int given = connect_to(port);
  send_all(given, "GET /given HTTP/1.1\r\n\r\n");
  EXPECT_EQ(read_to_end(given), "given at once");
  waiting[0]->give(Reply{"slow"});
  waiting[0]->give(Reply{"twice"});  // only the first counts
  EXPECT_EQ(read_to_end(slow), "slow");

  // A client that leaves abandons its reply; an empty reply closes unanswered.
  int leaving = connect_to(port);
  send_all(leaving, "GET /slow HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(until(2));
  int unanswered = connect_to(port);
  send_all(unanswered, "GET /slow HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(until(3));
  linger l{1, 0};
  ::setsockopt(leaving, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(leaving);
  auto end = std::chrono::steady_clock::now() + 5s;
  while (!waiting[1]->abandoned() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(waiting[1]->abandoned());
  waiting[2]->give(Reply{});
  EXPECT_EQ(read_to_end(unanswered), "");
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(peers.front(), "127.0.0.1");
  }

  // After a stop, a reply still awaited is dropped once the grace is over.
  int last = connect_to(port);
  send_all(last, "GET /slow HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(until(4));
  server->stop();
  EXPECT_TRUE(server->wait_ended(10s));
  EXPECT_TRUE(waiting[3]->abandoned());
  ::close(last);
}

// Connects from a loopback address of our choosing (127.0.0.0/8 is all ours).
int connect_from(const char* source, std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  return fd;
}

// Whether the server has closed the connection (a read gives 0 or a reset).
bool closed_by_server(int fd, int wait_ms = 2000) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

TEST(PollServerPending, UnfinishedRequestsAreCappedPerAddressAndInAll) {
  PollServerSettings settings;
  settings.head_deadline = 20s;
  settings.pending_per_address = 40'000;
  settings.pending_total = 45'000;
  settings.workers = 1;
  Running r(settings, [](std::string_view) { return Reply{"answered"}; });
  // No blank line: the requests stay unfinished (9,005 and 4,005 bytes).
  const std::string part(9'000, 'a');
  const std::string small(4'000, 'b');

  // Four from one address fit; the fifth is over its cap and is the one closed.
  std::vector<int> a;
  for (int i = 0; i < 5; ++i) {
    a.push_back(connect_from("127.0.0.2", r.port));
    send_all(a.back(), "GET /" + part);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(closed_by_server(a[4]));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(closed_by_server(a[i], 100)) << i;

  // Another address is not held to the first one's cap, but the total is
  // held: past it, the newest of the address holding the most goes.
  std::vector<int> b;
  for (int i = 0; i < 3; ++i) {
    b.push_back(connect_from("127.0.0.3", r.port));
    send_all(b.back(), "GET /" + small);
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(closed_by_server(a[3]));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(closed_by_server(a[i], 100)) << i;
  for (int fd : b) EXPECT_FALSE(closed_by_server(fd, 100));
  // An unfinished request that ends is answered and counts no more.
  send_all(b[0], "\r\n\r\n");
  EXPECT_EQ(read_to_end(b[0]), "answered");
  int c = connect_from("127.0.0.4", r.port);
  send_all(c, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(read_to_end(c), "answered");
  for (int fd : a) ::close(fd);
  for (int i = 1; i < 3; ++i) ::close(b[i]);
}

// Whether the server closes every one of these connections within `limit`
// (none of them is sent anything before its deadline).
bool all_closed(std::vector<int> fds, std::chrono::milliseconds limit = 2s) {
  std::vector<pollfd> ps;
  for (int fd : fds) ps.push_back({fd, POLLIN, 0});
  std::size_t left = ps.size();
  const auto until = std::chrono::steady_clock::now() + limit;
  while (left > 0) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (wait.count() <= 0 || ::poll(ps.data(), ps.size(), static_cast<int>(wait.count())) <= 0) return false;
    for (auto& p : ps) {
      if (p.fd >= 0 && p.revents != 0) {
        p.fd = -1;  // poll skips it from now on
        --left;
      }
    }
  }
  return true;
}

// Whether the server closed any of these connections (a short look).
bool any_closed(std::vector<int> fds) {
  std::vector<pollfd> ps;
  for (int fd : fds) ps.push_back({fd, POLLIN, 0});
  return ::poll(ps.data(), ps.size(), 100) > 0;
}

std::string exchange_from(const char* source, std::uint16_t port, std::string_view request) {
  int fd = connect_from(source, port);
  send_all(fd, request);
  return read_to_end(fd);
}

// Neighbours that keep open every idle connection the server lets them (each
// reopened at its head deadline) hold a small share each, and a phone at
// another address is answered every time.
TEST(PollServerShare, AFewAddressesHoldingAllTheyMayLeaveRoomForAPhone) {
  struct Case {
    std::string name;
    std::size_t max_connections;
    int addresses;
    std::size_t share;  // what each address is let hold
  };
  const Case cases[] = {
      {"two addresses", 96, 2, 6},
      {"eight addresses", 96, 8, 6},
      {"a small server still lets each address hold a few", 40, 2, 4},
  };
  for (const auto& c : cases) {
    PollServerSettings settings;
    settings.max_connections = c.max_connections;
    settings.head_deadline = 20s;
    Running r(settings, [](std::string_view) { return Reply{"answered"}; });
    // Each address tries to hold half of all connections.
    std::vector<std::vector<int>> tried(static_cast<std::size_t>(c.addresses));
    for (std::size_t a = 0; a < tried.size(); ++a) {
      const std::string source = "127.0.0." + std::to_string(10 + a);
      for (std::size_t i = 0; i < c.max_connections / 2; ++i) tried[a].push_back(connect_from(source.c_str(), r.port));
    }
    int answered = 0;
    for (int i = 0; i < 10; ++i) answered += exchange_from("127.0.0.2", r.port, "GET / HTTP/1.1\r\n\r\n") == "answered";
    EXPECT_EQ(answered, 10) << c.name;
    // Every connection made before the phone's was taken or refused by
    // then: each address kept its first ones, up to its share.
    std::vector<int> kept;
    for (auto& fds : tried) {
      const auto share = fds.begin() + static_cast<std::ptrdiff_t>(c.share);
      EXPECT_TRUE(all_closed({share, fds.end()})) << c.name;
      kept.insert(kept.end(), fds.begin(), share);
    }
    EXPECT_FALSE(any_closed(kept)) << c.name;
    for (auto& fds : tried) {
      for (int fd : fds) ::close(fd);
    }
  }
}

// A full server makes room for an address below its share: the oldest
// connection still reading its request, of the address holding the most,
// gives way. A request already read is never the one that goes.
TEST(PollServerShare, AFullServerMakesRoomForAnAddressBelowItsShare) {
  std::mutex mu;
  std::vector<std::shared_ptr<Later>> waiting;
  PollServerSettings settings;
  settings.max_connections = 12;
  settings.max_per_address = 6;
  settings.head_deadline = 20s;
  settings.stop_grace = 100ms;
  Running r(settings, [&](std::string_view raw) {
    if (raw.find("/wait") == std::string_view::npos) return Reply{"answered"};
    auto later = std::make_shared<Later>();
    std::lock_guard lock(mu);
    waiting.push_back(later);
    return Reply::later(later);
  });
  auto waiting_count = [&] {
    std::lock_guard lock(mu);
    return waiting.size();
  };

  // A's first connection has sent its request and waits for its answer.
  std::vector<int> a{connect_from("127.0.0.10", r.port)};
  send_all(a[0], "GET /wait HTTP/1.1\r\n\r\n");
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (waiting_count() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  ASSERT_EQ(waiting_count(), 1u);
  // Then, idle: C's two (the oldest still reading), A's five more, B's four.
  std::vector<int> b;
  std::vector<int> c;
  for (int i = 0; i < 2; ++i) c.push_back(connect_from("127.0.0.12", r.port));
  for (int i = 0; i < 5; ++i) a.push_back(connect_from("127.0.0.10", r.port));
  for (int i = 0; i < 4; ++i) b.push_back(connect_from("127.0.0.11", r.port));

  // The server is full. An address at its share is refused and takes
  // nobody's place.
  const int refused = connect_from("127.0.0.10", r.port);
  EXPECT_TRUE(all_closed({refused}));
  ::close(refused);
  // The phone takes the place of A's oldest idle connection.
  EXPECT_EQ(exchange_from("127.0.0.2", r.port, "GET / HTTP/1.1\r\n\r\n"), "answered");
  EXPECT_TRUE(all_closed({a[1]}));
  std::vector<int> others{a[0]};
  others.insert(others.end(), a.begin() + 2, a.end());
  others.insert(others.end(), b.begin(), b.end());
  others.insert(others.end(), c.begin(), c.end());
  EXPECT_FALSE(any_closed(others));

  waiting[0]->give(Reply{"waited"});
  EXPECT_EQ(read_to_end(a[0]), "waited");
  for (int fd : others) {
    if (fd != a[0]) ::close(fd);
  }
  ::close(a[1]);
}

}  // namespace
}  // namespace tavrune::net
