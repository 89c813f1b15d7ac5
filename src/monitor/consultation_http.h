#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/json_text.h"
#include "monitor/pin_lockout.h"
#include "net/poll_server.h"
#include "platform/result.h"

namespace tavrune::monitor {

// The consultation service's own reading of a request. Browsers on phones
// send ordinary requests, but whatever arrives is answered: only the request
// line counts, and its words are split at any Unicode white space.
struct ParsedRequest {
  std::string method;                        // first word of the request line; empty when none
  std::string target;                        // second word; "/" when none
  std::string path;                          // target before "?", leading "/" removed, decoded
  std::map<std::string, std::string> query;  // decoded; a later name wins
  bool head_only = false;                    // the method is HEAD
};

// Parses the bytes read from a connection: they are read as UTF-8 (bad
// sequences become U+FFFD), the request line is the text up to the first
// line feed (without a carriage return before it).
ParsedRequest parse_request(std::string_view bytes);

// "%" and two hexadecimal digits become that byte; everything else, "+" and
// a "%" without two digits after it included, stays as it is; the result is
// read as UTF-8 the lossy way.
std::string percent_decode_lossy(std::string_view text);

// A row id: an optional "+" or "-", then one or more ASCII digits and
// nothing else, within the signed 64-bit range.
std::optional<std::int64_t> parse_row_id(std::string_view text);

inline constexpr const char* kHtmlType = "text/html; charset=utf-8";
inline constexpr const char* kJsonType = "application/json; charset=utf-8";

// How a request's answer bears on its PIN: no PIN was needed; a data route
// asked without one (or with an empty one), which is no guess; refused (a
// wrong PIN, or the address is locked out); or let through on the PIN.
enum class PinOutcome { NotAsked, Missing, Refused, Accepted };

// What one data request reads from the shop: the overview, or the rows of a
// table (the newest, or the one row with `id`).
struct DataRequest {
  enum class Kind { Overview, Table } kind = Kind::Overview;
  std::string name;
  std::optional<std::int64_t> id;
};

// What a request gets, as route() decides it; respond() builds the answer.
struct Routed {
  enum class To {
    Page,              // 200, the consultation page
    Health,            // 200 {"ok":true}
    Tables,            // 200, the readable tables
    Data,              // the answer to `data`, read from the shop
    BadId,             // 400 {"error":"bad id"}
    Unauthorized,      // 401 {"error":"unauthorized"}
    NoRoute,           // 404 {"error":"not found"}, under api/
    NotFound,          // 404 "Not Found" as HTML
    MethodNotAllowed,  // 405 "Method Not Allowed" as HTML, its body always sent
  } to = To::NotFound;
  DataRequest data;  // when `to` is Data
  bool head_only = false;
  PinOutcome pin = PinOutcome::NotAsked;
};

// Decides what a parsed request gets, first match wins: 405 for any method
// but GET and HEAD, the page, health, then under api/ the PIN and the data
// routes. With an empty `pin` the data routes are open; otherwise the PIN
// the request gives goes to `lockout`, for the client at `address`, and only
// one it accepts is let through. Builds no answer and reads no data.
Routed route(const ParsedRequest& req, std::string_view pin, PinLockout& lockout, std::uint32_t address);

struct ConsultationResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  bool head_only = false;
  PinOutcome pin = PinOutcome::NotAsked;
  // When not empty, the body instead of `body`: the page or a kept answer,
  // sent as it is held rather than copied into every answer.
  net::SharedBytes shared{};

  std::string_view body_text() const { return shared.view.empty() ? std::string_view(body) : shared.view; }
};

// The answer to a request routed anywhere but to Data: the fixed answer of
// its route, the page sent from `page` without a copy (it outlives every
// answer). A data request given here is answered as a failed read.
ConsultationResponse respond(const Routed& routed, std::string_view page);

// The answer to a data request from what was read: its JSON text as 200,
// sent as it is held, or the error text as 500 with {"error": text}.
ConsultationResponse respond(const Routed& routed, const Result<net::SharedBytes>& read);

// The response head: the status line and exactly five header lines
// (Content-Type, Content-Length, Cache-Control, Connection,
// Access-Control-Allow-Origin), then the blank line.
std::string write_head(int status, std::string_view content_type, std::size_t content_length);

// The whole answer as sent: head, then the body unless head only.
std::string serialize_response(const ConsultationResponse& r);

// The same bytes as the connection loop sends them: the head with an owned
// body after it, or the head then a shared body, which is not copied. The
// PIN outcome becomes the reply's verdict: a missing PIN is no attempt.
net::Reply to_reply(ConsultationResponse&& r);

const char* reason_phrase(int status);

}  // namespace tavrune::monitor
