#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/json_text.h"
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

struct ConsultationResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  bool head_only = false;
  // Whether the answer turned on the PIN: a data route refused for a missing
  // or wrong PIN, or let through on a PIN that had to match.
  enum class Pin { NotAsked, Refused, Accepted } pin = Pin::NotAsked;
  // When not empty, the body instead of `body`: the page or a kept answer,
  // sent as it is held rather than copied into every answer.
  net::SharedBytes shared{};

  std::string_view body_text() const { return shared.view.empty() ? std::string_view(body) : shared.view; }
};

// What a data handler gives: the answer's JSON text, or the error text
// answered with 500. Handlers may give a value, written as the answer.
struct DataAnswer {
  DataAnswer(const Result<Value>& r) : ok(r.ok()), text(r.ok() ? to_json_text(*r) : r.error()) {}
  DataAnswer(bool is_ok, std::string t) : ok(is_ok), text(std::move(t)) {}
  static DataAnswer json(std::string json_text) { return DataAnswer(true, std::move(json_text)); }
  // Kept JSON text, answered without a copy.
  static DataAnswer json_shared(net::SharedBytes json_text) {
    DataAnswer a(true, std::string());
    a.shared = std::move(json_text);
    return a;
  }
  static DataAnswer failure(std::string error) { return DataAnswer(false, std::move(error)); }

  bool ok;
  std::string text;         // JSON text when ok, the error otherwise
  net::SharedBytes shared;  // when not empty, the JSON text instead of `text`
};

// What the routes read: the current PIN and the data handlers. The service
// passes the shop database's handlers; tests pass fakes.
struct RouteContext {
  std::string pin;
  std::string_view page;  // outlives every answer: it is sent without a copy
  std::function<Value()> tables;
  std::function<DataAnswer()> overview;
  std::function<DataAnswer(const std::string& name, std::optional<std::int64_t> id)> table_rows;
  // When set, decides on a given PIN (null: none was given) instead of a
  // plain comparison with `pin`; asked only when `pin` is not empty.
  std::function<ConsultationResponse::Pin(const std::string* given)> check_pin;
};

// The answer to a parsed request: 405 for any method but GET and HEAD
// (before any PIN test), the page, health, the PIN test, then the data
// routes. Never throws but for lack of memory.
ConsultationResponse route(const ParsedRequest& req, const RouteContext& ctx);

// The answer to a data handler's result: its JSON text as 200, or its error
// text as 500 with {"error": text}.
ConsultationResponse data_response(DataAnswer&& answer);

// The response head: the status line and exactly five header lines
// (Content-Type, Content-Length, Cache-Control, Connection,
// Access-Control-Allow-Origin), then the blank line.
std::string write_head(int status, std::string_view content_type, std::size_t content_length);

// The whole answer as sent: head, then the body unless head only.
std::string serialize_response(const ConsultationResponse& r);

// The same bytes as the connection loop sends them: the head with an owned
// body after it, or the head then a shared body, which is not copied. The
// PIN outcome becomes the reply's verdict.
net::Reply to_reply(ConsultationResponse&& r);

const char* reason_phrase(int status);

}  // namespace tavrune::monitor
