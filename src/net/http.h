#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavrune::net {

// HTTP/1.x messages as the program's small servers read and write them: one
// request per connection, answered with a complete response and closed.

// One HTTP/1.1 request as read from a socket.
struct HttpRequest {
  std::string method;
  std::string target;                          // as sent: path and query
  std::string path;                            // target without the query
  std::string query;                           // after '?', without it
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  const std::string* header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? nullptr : &it->second;
  }
};

// Why a request could not be read: the status to answer and a short text.
struct HttpError {
  int status = 400;
  std::string text;
};

// An answer: its status, Content-Type and body.
struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

// A plain-text answer (text/plain; charset=utf-8).
HttpResponse text_response(int status, std::string body);

// Header fields that decide how a message is framed or whom it is for: when
// one is repeated, every copy must agree.
inline const std::set<std::string> kSingleValueHeaders = {"content-length", "host", "origin"};

// Parses the request line and headers (everything before the blank line,
// without it). The body is read separately, by Content-Length. A repeated
// field named in `single_value` (lower case) must repeat the same value;
// other repeated fields are joined as the list they are.
std::optional<HttpError> parse_request_head(std::string_view head, HttpRequest* out,
                                            const std::set<std::string>& single_value = kSingleValueHeaders);

// The declared body length, at most `max_body` bytes; an error for chunked,
// malformed or too large lengths.
std::optional<HttpError> body_length(const HttpRequest& req, std::size_t max_body, std::size_t* length);

// Decodes %XX escapes; nullopt for a broken escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view s);

// The value of one query parameter (decoded), nullopt when absent.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

// Compares two texts in time independent of where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

// A complete response with Content-Length and "Connection: close".
std::string build_response(int status, const std::string& content_type, const std::string& body,
                           bool head_only = false);
std::string build_response(const HttpResponse& r, bool head_only = false);

const char* status_text(int status);

}  // namespace tavrune::net
