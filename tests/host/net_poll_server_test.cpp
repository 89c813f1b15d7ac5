// The shared connection loop beyond one head and one answer: request bodies
// read to their declared length, connections that stay open as streams, and
// shared bytes sent after a reply's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "net/http.h"
#include "net/poll_server.h"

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
  Running r(settings, [&](std::string_view raw) {
    auto stream = raw.find("/quiet") != std::string_view::npos ? std::make_shared<Stream>()
                                                               : std::make_shared<Stream>(": ka\n", 50ms);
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

  // A client that leaves ends its stream: the sender learns it.
  fd = connect_to(r.port);
  send_all(fd, "GET /quiet HTTP/1.1\r\n\r\n");
  EXPECT_EQ(read_some(fd, 11), "head;first;");
  {
    std::lock_guard lock(mu);
    stream = latest;
  }
  EXPECT_FALSE(stream->ended());
  ::close(fd);
  auto until = std::chrono::steady_clock::now() + 5s;
  while (!stream->ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(stream->ended());
  EXPECT_FALSE(stream->send("nobody"));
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

}  // namespace
}  // namespace tavrune::net
