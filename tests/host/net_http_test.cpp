// The HTTP room shared by the test bridge and the consultation service:
// request parsing and its limits.
#include <gtest/gtest.h>

#include <string>

#include "net/http.h"

namespace tavrune::net {
namespace {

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
  single.insert("x-token");
  EXPECT_EQ(parse_request_head("GET / HTTP/1.1\r\nX-Token: a\r\nX-Token: b", &req, single)->status, 400);
}

TEST(HttpHead, BodyLengthIsBounded) {
  HttpRequest req;
  std::size_t n = 0;
  req.headers = {{"content-length", "10"}};
  EXPECT_FALSE(body_length(req, 10, &n));
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(body_length(req, 9, &n)->status, 413);
  req.headers = {{"content-length", "1x"}};
  EXPECT_EQ(body_length(req, 9, &n)->status, 400);
  req.headers = {{"transfer-encoding", "chunked"}};
  EXPECT_EQ(body_length(req, 9, &n)->status, 501);
}

}  // namespace
}  // namespace tavrune::net
