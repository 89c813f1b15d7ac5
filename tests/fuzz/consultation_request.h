#pragma once
// One input through the consultation service's request handling, over fake
// data: parse, route, write. Shared by the libFuzzer target
// (tests/fuzz/consultation_fuzzer.cpp) and the host tests, which replay the
// committed corpus in every build.
#include <string>
#include <string_view>

#include "monitor/consultation_http.h"

namespace tavrune::fuzz {

// Answers `bytes` with a PIN set and fake data handlers, and checks what
// must hold for any input; the first broken rule, or "" when every one holds.
inline std::string answer_one(std::string_view bytes) {
  using namespace tavrune::monitor;
  RouteContext ctx{"12", "<page>",
                   [] {
                     return Value{{"readOnly", true}};
                   },
                   []() -> Result<Value> {
                     return Value{{"stock_value", 1.5}, {"name", "\xFF"}};
                   },
                   [](const std::string& name, std::optional<std::int64_t> id) -> Result<Value> {
                     if (name != "clients") return Error{"unknown entity: " + name};
                     return Value::array({Value{{"id", id.value_or(0)}, {"name", name}}});
                   }};
  ConsultationResponse r;
  ParsedRequest req;
  try {
    req = parse_request(bytes);
    r = route(req, ctx);
  } catch (...) {
    return "handling a request threw";
  }
  const std::string wire = serialize_response(r);
  auto end = wire.find("\r\n\r\n");
  if (end == std::string::npos) return "no blank line after the head";
  std::string head = wire.substr(0, end + 2);
  std::size_t lines = 0;
  for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) ++lines;
  if (lines != 6) return "the head is not a status line and five headers";
  const std::string length = "Content-Length: " + std::to_string(r.body_text().size()) + "\r\n";
  if (head.find(length) == std::string::npos) return "Content-Length does not give the body's length";
  const std::string body = wire.substr(end + 4);
  if (r.head_only && !body.empty()) return "a HEAD answer carries a body";
  if (!r.head_only && body != r.body_text()) return "the body sent is not the body built";
  if (r.head_only != (req.method == "HEAD" && r.status != 405)) return "head only does not follow the method";
  return "";
}

}  // namespace tavrune::fuzz
