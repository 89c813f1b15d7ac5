#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavrune::shell::bridge {

// One HTTP/1.1 request as read from a loopback socket.
struct HttpRequest {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // target without the query
  std::string query;   // after '?', without it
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

inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;

// Parses the request line and headers (everything before the blank line,
// without it). The body is read separately, by Content-Length.
std::optional<HttpError> parse_request_head(std::string_view head, HttpRequest* out);

// The declared body length; an error for chunked or malformed lengths.
std::optional<HttpError> body_length(const HttpRequest& req, std::size_t* length);

// Decodes %XX escapes; nullopt for a broken escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view s);

// The value of one query parameter (decoded), nullopt when absent.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

// Compares two texts in time independent of where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

// A complete response with Content-Length and "Connection: close".
std::string build_response(int status, const std::string& content_type, const std::string& body,
                           bool head_only = false);

const char* status_text(int status);

}  // namespace tavrune::shell::bridge
