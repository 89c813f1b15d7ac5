// The consultation service's reading of requests, its routes and the exact
// bytes of its answers, without sockets: the data read is given.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monitor/consultation_data.h"
#include "monitor/consultation_http.h"
#include "monitor/json_text.h"
#include "platform/utf8.h"

namespace tavrune::monitor {
namespace {

TEST(ConsultationParse, RequestLineWordsPathAndQuery) {
  struct Case {
    std::string bytes;
    std::string method, target, path;
    std::map<std::string, std::string> query;
  };
  const Case cases[] = {
      {"GET /api/overview?pin=12 HTTP/1.1\r\nHost: x\r\n\r\n",
       "GET",
       "/api/overview?pin=12",
       "api/overview",
       {{"pin", "12"}}},
      {"", "", "/", "", {}},
      {"GET", "GET", "/", "", {}},
      {"  GET\t\t/a   HTTP/1.1  ", "GET", "/a", "a", {}},
      // Unicode white space separates words too: NBSP, ideographic space, NEL.
      {"GET\xC2\xA0/x\xE3\x80\x80HTTP/1.1", "GET", "/x", "x", {}},
      {"GET\xC2\x85/y", "GET", "/y", "y", {}},
      // Only the first line counts; a CR right before its LF goes.
      {"GET /a\r\nPOST /b\r\n", "GET", "/a", "a", {}},
      {"GET /a\rb", "GET", "/a", "a", {}},  // a lone CR is white space
      {"GET //api/tables", "GET", "//api/tables", "api/tables", {}},
      {"GET ///", "GET", "///", "", {}},
      {"GET /api%2Ftables", "GET", "/api%2Ftables", "api/tables", {}},
      {"GET /%2F%2Fx", "GET", "/%2F%2Fx", "//x", {}},
      // "+" and a broken "%" stay as they are.
      {"GET /a?pin=1+2&x=%zz&y=%4", "GET", "/a?pin=1+2&x=%zz&y=%4", "a", {{"pin", "1+2"}, {"x", "%zz"}, {"y", "%4"}}},
      {"GET /a?pin=%31%32", "GET", "/a?pin=%31%32", "a", {{"pin", "12"}}},
      {"GET /a?pin=1&pin=2&&flag&=v&PIN=9",
       "GET",
       "/a?pin=1&pin=2&&flag&=v&PIN=9",
       "a",
       {{"pin", "2"}, {"flag", ""}, {"", "v"}, {"PIN", "9"}}},
      {"GET /a?b=c=d", "GET", "/a?b=c=d", "a", {{"b", "c=d"}}},
      // A decoded NUL stays in the text.
      {"GET /api/table/clients%00", "GET", "/api/table/clients%00", std::string("api/table/clients\0", 18), {}},
  };
  for (const auto& c : cases) {
    auto r = parse_request(c.bytes);
    EXPECT_EQ(r.method, c.method) << c.bytes;
    EXPECT_EQ(r.target, c.target) << c.bytes;
    EXPECT_EQ(r.path, c.path) << c.bytes;
    EXPECT_EQ(r.query, c.query) << c.bytes;
  }
}

TEST(ConsultationParse, BadUtf8IsReadTheLossyWay) {
  // One U+FFFD per maximal ill-formed subpart: E2 82 is one, FF is one.
  EXPECT_EQ(platform::decode_utf8_lossy("a\xE2\x82z\xFF"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
  EXPECT_EQ(platform::decode_utf8_lossy("\xF0\x9F\x98"), "\xEF\xBF\xBD");
  EXPECT_EQ(platform::decode_utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(platform::decode_utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  auto r = parse_request("GET /x%E2%82y");
  EXPECT_EQ(r.path, "x\xEF\xBF\xBDy");
  EXPECT_EQ(parse_request("G\xFF"
                          "ET /")
                .method,
            "G\xEF\xBF\xBD"
            "ET");
}

TEST(ConsultationParse, RowIdIsAStrictSigned64BitInteger) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> id;
  };
  const Case cases[] = {
      {"7", 7},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {" 7", std::nullopt},
      {"7 ", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"+-1", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // an Arabic-Indic digit is not a digit here
  };
  for (const auto& c : cases) EXPECT_EQ(parse_row_id(c.text), c.id) << c.text;
}

// Routes over a real lock-out and the answers the service builds for them;
// a data request is answered from a text read elsewhere.
struct Routes {
  PinLockout lockout;
  std::vector<std::string> lines;
  Routes() {
    lockout.set_log([this](const std::string& line) { lines.push_back(line); });
  }
  Routed decide(const char* request, std::string_view pin) {
    return route(parse_request(request), pin, lockout, ::inet_addr("192.168.1.20"));
  }
  // The answer as the service gives it: rows of clients and an overview
  // read from the shop, any other table refused.
  ConsultationResponse answer(const char* request, std::string_view pin) {
    Routed r = decide(request, pin);
    if (r.to != Routed::To::Data) return respond(r, "<page>");
    if (r.data.kind == DataRequest::Kind::Overview) return respond(r, read(R"({"produits":1})"));
    if (r.data.name != "clients") return respond(r, Result<net::SharedBytes>(Error{"unknown entity: " + r.data.name}));
    return respond(r, read("[]"));
  }
  static Result<net::SharedBytes> read(const char* text) { return net::SharedBytes{text, nullptr}; }
};

TEST(ConsultationRoute, StatusTypeAndBodyPerRequest) {
  struct Case {
    std::string request;
    std::string pin;
    int status;
    std::string type, body;
  };
  const std::string html = kHtmlType, json = kJsonType;
  const Case cases[] = {
      {"GET /", "12", 200, html, "<page>"},
      {"GET /index.html", "12", 200, html, "<page>"},
      {"GET /indexes", "", 200, html, "<page>"},
      {"GET /%2F", "", 200, html, "<page>"},
      {"GET /Index", "", 404, html, "Not Found"},
      {"GET /favicon.ico", "", 404, html, "Not Found"},
      {"GET /api", "", 404, html, "Not Found"},
      {"GET /api/health", "12", 200, json, R"({"ok":true})"},
      {"GET /api/healthcheck", "12", 200, json, R"({"ok":true})"},
      {"POST /api/overview", "", 405, html, "Method Not Allowed"},
      {"get /", "", 405, html, "Method Not Allowed"},
      {"", "", 405, html, "Method Not Allowed"},
      // 405 comes before the PIN.
      {"DELETE /api/overview", "12", 405, html, "Method Not Allowed"},
      {"GET /api/overview", "12", 401, json, R"({"error":"unauthorized"})"},
      {"GET /api/overview?pin=", "12", 401, json, R"({"error":"unauthorized"})"},
      {"GET /api/overview?pin=13", "12", 401, json, R"({"error":"unauthorized"})"},
      {"GET /api/overview?PIN=12", "12", 401, json, R"({"error":"unauthorized"})"},
      {"GET /api/overview?pin=12", "12", 200, json, R"({"produits":1})"},
      {"GET /api/overview?pin=%31%32", "12", 200, json, R"({"produits":1})"},
      {"GET /api/overview?pin=1+2", "1+2", 200, json, R"({"produits":1})"},
      {"GET /api/overview?pin=12&pin=1", "12", 401, json, R"({"error":"unauthorized"})"},
      {"GET /api/overview", "", 200, json, R"({"produits":1})"},
      {"GET /api/overview?pin=99", "", 200, json, R"({"produits":1})"},
      {"GET /api/", "", 404, json, R"({"error":"not found"})"},
      {"GET /api/", "12", 401, json, R"({"error":"unauthorized"})"},
      {"GET /api/tables/", "", 404, json, R"({"error":"not found"})"},
      {"GET /api//tables", "", 404, json, R"({"error":"not found"})"},
      {"GET //api/tables?pin=12", "12", 200, json, to_json_text(tables_response())},
      {"GET /api%2Ftables", "", 200, json, to_json_text(tables_response())},
      {"GET /api/table/clients", "", 200, json, "[]"},
      {"GET /api/table/Clients", "", 500, json, R"({"error":"unknown entity: Clients"})"},
      {"GET /api/table/clients/abc", "", 400, json, R"({"error":"bad id"})"},
      {"GET /api/table/clients/+7", "", 200, json, "[]"},
      // A trailing slash is a fourth, empty segment: not an id.
      {"GET /api/table/clients/", "", 400, json, R"({"error":"bad id"})"},
      {"GET /api/table/clients/1/2", "", 404, json, R"({"error":"not found"})"},
  };
  for (const auto& c : cases) {
    Routes routes;
    auto r = routes.answer(c.request.c_str(), c.pin);
    EXPECT_EQ(r.status, c.status) << c.request;
    EXPECT_EQ(r.content_type, c.type) << c.request;
    EXPECT_EQ(r.body_text(), c.body) << c.request;
  }
}

// What each request asks of the shop, and that a refusal asks nothing.
TEST(ConsultationRoute, DataRequestsAndRefusalsReadNothing) {
  using To = Routed::To;
  using Kind = DataRequest::Kind;
  struct Case {
    const char* request;
    To to;
    Kind kind;
    const char* name;
    std::optional<std::int64_t> id;
  };
  const Case cases[] = {
      {"GET /api/overview?pin=12", To::Data, Kind::Overview, "", std::nullopt},
      {"HEAD /api/overview?pin=12", To::Data, Kind::Overview, "", std::nullopt},
      {"GET /api/table/clients?pin=12", To::Data, Kind::Table, "clients", std::nullopt},
      {"GET /api/table/auth_settings?pin=12", To::Data, Kind::Table, "auth_settings", std::nullopt},
      {"GET /api/table/clients/-9223372036854775808?pin=12", To::Data, Kind::Table, "clients", INT64_MIN},
      {"GET /api/tables?pin=12", To::Tables, Kind::Overview, "", std::nullopt},
      {"POST /api/overview?pin=12", To::MethodNotAllowed, Kind::Overview, "", std::nullopt},
      {"GET /api/overview?pin=1", To::Unauthorized, Kind::Overview, "", std::nullopt},
      {"GET /api/table/clients?pin=", To::Unauthorized, Kind::Overview, "", std::nullopt},
      {"GET /api/table/clients/x?pin=12", To::BadId, Kind::Table, "clients", std::nullopt},
  };
  for (const auto& c : cases) {
    Routes routes;
    Routed r = routes.decide(c.request, "12");
    EXPECT_EQ(r.to, c.to) << c.request;
    EXPECT_EQ(r.data.kind, c.kind) << c.request;
    EXPECT_EQ(r.data.name, c.name) << c.request;
    EXPECT_EQ(r.data.id, c.id) << c.request;
  }
}

// Whether an answer turned on the PIN, which the connection loop's back-off
// follows: a request that gives no PIN is no attempt at it.
TEST(ConsultationRoute, PinOutcomeDrivesTheBackOff) {
  struct Case {
    const char* request;
    const char* pin;
    PinOutcome outcome;
    net::Verdict verdict;
  };
  const Case cases[] = {
      {"GET /api/overview", "12", PinOutcome::Missing, net::Verdict::None},
      {"GET /api/overview?pin=", "12", PinOutcome::Missing, net::Verdict::None},
      {"GET /api/overview?pin=1", "12", PinOutcome::Refused, net::Verdict::Refused},
      {"GET /api/overview?pin=12", "12", PinOutcome::Accepted, net::Verdict::Accepted},
      {"HEAD /api/table/clients?pin=12", "12", PinOutcome::Accepted, net::Verdict::Accepted},
      {"GET /api/overview", "", PinOutcome::NotAsked, net::Verdict::None},
      {"GET /api/health", "12", PinOutcome::NotAsked, net::Verdict::None},
      {"GET /", "12", PinOutcome::NotAsked, net::Verdict::None},
      {"POST /api/overview", "12", PinOutcome::NotAsked, net::Verdict::None},
      {"GET /api/nothing?pin=12", "12", PinOutcome::Accepted, net::Verdict::Accepted},
  };
  for (const auto& c : cases) {
    Routes routes;
    ConsultationResponse r = routes.answer(c.request, c.pin);
    EXPECT_EQ(r.pin, c.outcome) << c.request;
    EXPECT_EQ(to_reply(std::move(r)).verdict, c.verdict) << c.request;
  }
}

// The routes ask the lock-out for every PIN they are given: a burst of wrong
// ones from an address locks it out, the right PIN included, while a page
// opened again and again without a PIN never does, and no PIN is compared
// anywhere else.
TEST(ConsultationRoute, PinsGoThroughTheLockOut) {
  Routes routes;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(routes.decide("GET /api/overview?pin=", "2468").to, Routed::To::Unauthorized);
  EXPECT_EQ(routes.lockout.comparisons(), 0u);
  EXPECT_EQ(routes.decide("GET /api/overview?pin=2468", "2468").to, Routed::To::Data);
  for (int i = 0; i < 5; ++i) {
    const std::string guess = "GET /api/overview?pin=1" + std::to_string(i);
    EXPECT_EQ(routes.decide(guess.c_str(), "2468").to, Routed::To::Unauthorized);
  }
  EXPECT_EQ(routes.lockout.comparisons(), 6u);
  ASSERT_EQ(routes.lines.size(), 1u);
  Routed locked = routes.decide("GET /api/overview?pin=2468", "2468");
  EXPECT_EQ(locked.to, Routed::To::Unauthorized);
  EXPECT_EQ(locked.pin, PinOutcome::Refused);
  EXPECT_EQ(routes.lockout.comparisons(), 6u);
  // The page and health stay open to the address.
  EXPECT_EQ(routes.decide("GET /", "2468").to, Routed::To::Page);
  EXPECT_EQ(routes.decide("GET /api/health", "2468").to, Routed::To::Health);
}

TEST(ConsultationHead, ExactBytesOfEveryStatusAndOfHead) {
  const std::string tail = "Cache-Control: no-store\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n";
  struct Case {
    int status;
    const char* line;
  };
  const Case cases[] = {{200, "HTTP/1.1 200 OK"},
                        {400, "HTTP/1.1 400 Bad Request"},
                        {401, "HTTP/1.1 401 Unauthorized"},
                        {404, "HTTP/1.1 404 Not Found"},
                        {405, "HTTP/1.1 405 Method Not Allowed"},
                        {500, "HTTP/1.1 500 Internal Server Error"}};
  for (const auto& c : cases) {
    EXPECT_EQ(write_head(c.status, kJsonType, 17), std::string(c.line) +
                                                       "\r\nContent-Type: application/json; charset=utf-8\r\n"
                                                       "Content-Length: 17\r\n" +
                                                       tail);
  }
  Routes routes;
  auto head = routes.answer("HEAD / HTTP/1.1\r\n\r\n", "");
  EXPECT_EQ(serialize_response(head),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 6\r\n" + tail);
  auto get = routes.answer("GET / HTTP/1.1\r\n\r\n", "");
  EXPECT_EQ(serialize_response(get),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 6\r\n" + tail + "<page>");
  // A 405 always carries its body, even for a method that looks like HEAD.
  auto bad = routes.answer("head /", "");
  EXPECT_EQ(serialize_response(bad).substr(serialize_response(bad).size() - 18), "Method Not Allowed");
  // Whether the body is the answer's own, the page or a kept answer shared
  // with other requests, the loop sends the same bytes as serialize_response,
  // and a shared body is the kept text itself, never a copy.
  auto kept = std::make_shared<const std::string>(R"([{"id":1}])");
  auto answer = [&](const char* request) {
    Routed r = routes.decide(request, "");
    if (r.to != Routed::To::Data) return respond(r, "<page>");
    if (r.data.name == "failing") return respond(r, Result<net::SharedBytes>(Error{"database is locked"}));
    return respond(r, net::SharedBytes{*kept, kept});
  };
  struct Wire {
    const char* request;
    const char* body_sent;
    const char* shared;  // the text the tail must point into; nullptr: no tail
  };
  const Wire wires[] = {
      {"GET /api/table/clients HTTP/1.1", R"([{"id":1}])", kept->c_str()},
      {"HEAD /api/table/clients HTTP/1.1", "", nullptr},
      {"GET /api/table/failing HTTP/1.1", R"({"error":"database is locked"})", nullptr},
      {"HEAD /api/table/failing HTTP/1.1", "", nullptr},
      {"GET / HTTP/1.1", "<page>", "<page>"},
      {"HEAD / HTTP/1.1", "", nullptr},
      {"GET /api/nothing HTTP/1.1", R"({"error":"not found"})", nullptr},
  };
  for (const auto& w : wires) {
    auto r = answer(w.request);
    const std::string expected = serialize_response(r);
    EXPECT_TRUE(expected.ends_with(std::string("\r\n\r\n") + w.body_sent)) << w.request;
    net::Reply reply = to_reply(std::move(r));
    EXPECT_EQ(reply.bytes + std::string(reply.tail.view), expected) << w.request;
    if (w.shared == nullptr) {
      EXPECT_TRUE(reply.tail.view.empty()) << w.request;
    } else {
      EXPECT_EQ(reply.tail.view, w.shared) << w.request;
      // Not a copy: the kept text is the one sent, and held until it is.
      if (w.shared == kept->c_str()) {
        EXPECT_EQ(reply.tail.view.data(), kept->data()) << w.request;
        EXPECT_EQ(reply.tail.owner.get(), kept.get()) << w.request;
      }
    }
  }
  // A HEAD of a data answer gives the length of the body a GET would get.
  EXPECT_NE(serialize_response(answer("HEAD /api/table/failing")).find("Content-Length: 30\r\n"), std::string::npos);
}

TEST(ConsultationJson, CompactSortedAndNeverThrowing) {
  struct Case {
    Value value;
    std::string text;
  };
  const Case cases[] = {
      {Value(12.0), "12.0"},
      {Value(0.0), "0.0"},
      {Value(-0.5), "-0.5"},
      {Value(0.1), "0.1"},
      {Value(1e21), "1e21"},
      {Value(1e-7), "1e-7"},
      {Value(std::numeric_limits<double>::infinity()), "null"},
      {Value(std::nan("")), "null"},
      {Value(INT64_MIN), "-9223372036854775808"},
      {Value(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Value("a\"b\\c/d\n\t\x01\x1f\x7f"), R"("a\"b\\c/d\n\t\u0001\u001f)"
                                           "\x7f\""},
      {Value("\b\f\r"), R"("\b\f\r")"},
      {Value("caf\xC3\xA9 \xD8\xB9"), "\"caf\xC3\xA9 \xD8\xB9\""},
      {Value("bad\xFF\xE2\x82"), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {Value{{"tables", 1}, {"readOnly", true}, {"bons_livraison", 2}, {"alertes", 3}},
       R"({"alertes":3,"bons_livraison":2,"readOnly":true,"tables":1})"},
      {Value{{"\xFF", 1}}, "{\"\xEF\xBF\xBD\":1}"},
      {Value::array({nullptr, false, Value::object(), Value::array()}), "[null,false,{},[]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json_text(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace tavrune::monitor
