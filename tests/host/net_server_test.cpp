// The HTTP room shared by the test bridge and the consultation service:
// request parsing and the server's limits, over real loopback sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "net/http.h"
#include "net/server.h"

namespace tavrune::net {
namespace {

// Calls the head parser and body_length directly on requests built in memory, then runs a Server
// inside TestServer and judges it by the status line a client reads back. The handler of
// TestServer echoes method, path and body, but for /hold it first waits on a future, so a test
// decides how long a connection stays occupied. On the client side connect_to opens the socket and
// exchange sends, reads to the end and closes it.
TEST(HttpHead, ParsesOrRefusesWithTheRightStatus) {
  struct Case {
    const char* head;
    int status;  // 0: accepted
  };
  const Case cases[] = {
      {"GET /a?b=1 HTTP/1.1\r\nHost: x", 0},
      {"GET /a HTTP/1.0", 0},
      {"GET /a HTTP/2", 505},
      {"GET a HTTP/1.1", 400},
      {"GET  /a HTTP/1.1", 400},
      {"G(T /a HTTP/1.1", 400},
      {"GET /a HTTP/1.1\r\nNo colon", 400},
      {"GET /a HTTP/1.1\r\nHost: x\r\nHost: y", 400},
      {"GET /a HTTP/1.1\r\nHost: x\r\nHost: x", 0},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    auto err = parse_request_head(c.head, &req);
    EXPECT_EQ(err ? err->status : 0, c.status) << c.head;
  }
  HttpRequest req;
  ASSERT_FALSE(parse_request_head("GET /p?t=a%20b HTTP/1.1\r\nAccept: a\r\naccept: b", &req));
  EXPECT_EQ(req.path, "/p");
  EXPECT_EQ(query_param(req.query, "t"), "a b");
  EXPECT_EQ(*req.header("accept"), "a, b");
  // A server may name more fields that must not repeat with another value.
  auto single = kSingleValueHeaders;
  // The name goes in as lower case and still matches X-Token in the head, so "a" followed by "b"
  // is refused instead of being joined as the accept values are.
  single.insert("x-token");
  EXPECT_EQ(parse_request_head("GET / HTTP/1.1\r\nX-Token: a\r\nX-Token: b", &req, single)->status, 400);
}

TEST(HttpHead, BodyLengthIsBounded) {
  HttpRequest req;
  std::size_t n = 0;
  // The limit is inclusive: 10 bytes pass a limit of 10 and get 413 under a limit of 9.
  req.headers = {{"content-length", "10"}};
  EXPECT_FALSE(body_length(req, 10, &n));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(body_length(req, 9, &n)->status, 413);
  req.headers = {{"content-length", "1x"}};
  EXPECT_EQ(body_length(req, 9, &n)->status, 400);
  req.headers = {{"transfer-encoding", "chunked"}};
  EXPECT_EQ(body_length(req, 9, &n)->status, 501);
}

// A client socket connected to the server.
int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

// Sends `request` and reads the answer to its end; gives its status line.
std::string exchange(int fd, const std::string& request) {
  // An empty request skips the send, which lets a caller read the answer to something it sent
  // earlier on the same socket.
  if (!request.empty()) Connection(fd).send(request);
  std::string answer;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  // Without a line break find gives npos and the whole answer comes back, so a connection closed
  // unanswered yields an empty string.
  return answer.substr(0, answer.find("\r\n"));
}

struct TestServer {
  std::promise<void> release;
  // Declared before the server, because the handler waits on it and members are destroyed in
  // reverse order.
  std::shared_future<void> released = release.get_future().share();
  Server server;

  explicit TestServer(ServerSettings settings)
      : server(std::move(settings), [this](Connection&, const HttpRequest& req) -> std::optional<HttpResponse> {
          if (req.path == "/hold") released.wait();
          return text_response(200, req.method + " " + req.path + " " + req.body);
        }) {
    EXPECT_EQ(server.listen("127.0.0.1", 0), std::nullopt);
    server.start();
  }
  ~TestServer() {
    // Must come before stop: a handler still waiting in /hold can return only after the promise is
    // set.
    release.set_value();
    server.stop();
  }
};

TEST(HttpServer, AnswersWithinItsSizeAndTimeLimits) {
  ServerSettings settings;
  settings.max_head_bytes = 256;
  settings.max_body_bytes = 8;
  settings.request_deadline = std::chrono::milliseconds(300);
  TestServer t(settings);
  const auto port = t.server.port();

  EXPECT_EQ(exchange(connect_to(port), "POST /x HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"), "HTTP/1.1 200 OK");
  // Nine bytes are one more than max_body_bytes allows.
  EXPECT_EQ(exchange(connect_to(port), "POST /x HTTP/1.1\r\nContent-Length: 9\r\n\r\n123456789"),
            "HTTP/1.1 413 Content Too Large");
  EXPECT_EQ(exchange(connect_to(port), "GET /" + std::string(300, 'a') + " HTTP/1.1\r\n\r\n"),
            "HTTP/1.1 431 Request Header Fields Too Large");
  // A request that never ends is cut at the deadline.
  EXPECT_EQ(exchange(connect_to(port), "GET /x HTTP/1.1\r\n"), "HTTP/1.1 408 Request Timeout");
}

TEST(HttpServer, RefusesConnectionsPastTheCap) {
  ServerSettings settings;
  settings.max_connections = 2;
  TestServer t(settings);
  const auto port = t.server.port();
  int held[2];
  for (int& fd : held) {
    fd = connect_to(port);
    Connection(fd).send("GET /hold HTTP/1.1\r\n\r\n");
  }
  // Gives the server time to take up both held connections, so that the third one finds the cap of
  // 2 reached.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(exchange(connect_to(port), ""), "HTTP/1.1 503 Service Unavailable");
  t.release.set_value();
  for (int fd : held) EXPECT_EQ(exchange(fd, ""), "HTTP/1.1 200 OK");
  // A promise takes its value once; a second set_value throws std::future_error, and leaving a
  // destructor that way ends the process.
  t.release = std::promise<void>();  // the destructor's release goes to a fresh promise
}

}  // namespace
}  // namespace tavrune::net
