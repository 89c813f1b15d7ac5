#pragma once
// One input through the consultation service's request handling, over data
// given as if read: parse, route, answer, write. Shared by the libFuzzer target
// (tests/fuzz/consultation_fuzzer.cpp) and the host tests, which replay the
// committed corpus in every build.
#include <string>
#include <string_view>

#include "monitor/consultation_http.h"

namespace tavrune::fuzz {

// Answers `bytes` with a PIN set, a lock-out of its own and data as if read
// from a shop, and checks what must hold for any input; the first broken
// rule, or "" when every one holds.
inline std::string answer_one(std::string_view bytes) {
  using namespace tavrune::monitor;
  PinLockout lockout;
  lockout.set_log([](const std::string&) {});
  ConsultationResponse r;
  ParsedRequest req;
  try {
    req = parse_request(bytes);
    const Routed routed = route(req, "12", lockout, 0);
    if (routed.to != Routed::To::Data) {
      r = respond(routed, "<page>");
    } else if (routed.data.kind == DataRequest::Kind::Overview) {
      r = respond(routed, net::SharedBytes{R"({"name":"\u00ff","stock_value":1.5})", nullptr});
    } else if (routed.data.name != "clients") {
      r = respond(routed, Result<net::SharedBytes>(Error{"unknown entity: " + routed.data.name}));
    } else {
      r = respond(routed, net::SharedBytes{R"([{"id":0,"name":"clients"}])", nullptr});
    }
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
